/*
 * Builds the default set of closures through which the hand-off dispatch reaches the operations of
 * the menu records. Each closure only forwards its arguments, so replacing one entry changes that
 * action alone and leaves the dispatch as it is.
 */
#include "HandOffExecutors.h"

#include "FileIconModel.h"
#include "FinderToolModel.h"
#include "ImageFormatToolModel.h"
#include "NewFileModel.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "PathModel.h"
#include "SnapbayToolModel.h"

HandOffExecutors HandOffExecutors::standard()
{
    // Designated initialisers must follow the order in which the struct declares its fields, so a
    // new executor takes the same place in both. No closure captures anything.
    return {
        .newFile = [](const NewFileModel& model, const Paths& urls) { model.execute(urls); },
        .path = [](const PathModel& model, const Paths& urls, int type) { model.execute(urls, type); },
        .setCustomIcon = [](const FileIconModel& model, const Paths& urls) { model.setCustomIcon(urls); },
        .deleteCustomIcon = [](const Paths& urls) { FileIconModel::deleteCustomIcon(urls); },
        .finderTool = [](const FinderToolModel& model, const Paths& urls) { model.execute(urls); },
        .fileInfo = [](MenuItemTag tag, const Paths& urls) { FinderToolModel::executeFileInfo(tag, urls); },
        .imageFormat = [](const ImageFormatToolModel& model, const Paths& urls) { model.execute(urls); },
        .openInApp = [](const OpenInAppToolModel& model, const Paths& urls) { model.execute(urls); },
        .packwell = [](const PackwellToolModel& model, const Paths& urls) { model.execute(urls); },
        .snapbay = [](const SnapbayToolModel& model, const Paths& urls) { model.execute(urls); },
    };
}
