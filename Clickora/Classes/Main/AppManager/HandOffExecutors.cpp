#include "HandOffExecutors.h"

#include "FileIconModel.h"
#include "FinderToolModel.h"
#include "NewFileModel.h"
#include "PathModel.h"

HandOffExecutors HandOffExecutors::standard()
{
    return {
        .newFile = [](const NewFileModel& model, const Paths& urls) { model.execute(urls); },
        .path = [](const PathModel& model, const Paths& urls, int type) { model.execute(urls, type); },
        .setCustomIcon = [](const FileIconModel& model, const Paths& urls) { model.setCustomIcon(urls); },
        .deleteCustomIcon = [](const Paths& urls) { FileIconModel::deleteCustomIcon(urls); },
        .finderTool = [](const FinderToolModel& model, const Paths& urls) { model.execute(urls); },
        .fileInfo = [](MenuItemTag tag, const Paths& urls) { FinderToolModel::executeFileInfo(tag, urls); },
    };
}
