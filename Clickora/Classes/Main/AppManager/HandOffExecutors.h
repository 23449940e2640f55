#pragma once

#include "ToolType.h"

#include <functional>
#include <string>
#include <vector>

class FileIconModel;
class FinderToolModel;
class ImageFormatToolModel;
class OpenInAppToolModel;
class PackwellToolModel;
class SnapbayToolModel;
class NewFileModel;
class PathModel;

// The executors the hand-off dispatch calls, one closure per kind of action, each given the selected paths.
// The standard set calls the records' own operations; tests put recorders in their place. Main thread.
struct HandOffExecutors {
    using Paths = std::vector<std::string>;

    std::function<void(const NewFileModel&, const Paths&)> newFile;
    // type 0 move, 1 copy, 2 open the folder.
    std::function<void(const PathModel&, const Paths&, int type)> path;
    std::function<void(const FileIconModel&, const Paths&)> setCustomIcon;
    std::function<void(const Paths&)> deleteCustomIcon;
    std::function<void(const FinderToolModel&, const Paths&)> finderTool;
    // The file-information tool's hash item: its tag (md5 ... sha512).
    std::function<void(MenuItemTag, const Paths&)> fileInfo;
    std::function<void(const ImageFormatToolModel&, const Paths&)> imageFormat;
    std::function<void(const OpenInAppToolModel&, const Paths&)> openInApp;
    std::function<void(const PackwellToolModel&, const Paths&)> packwell;
    std::function<void(const SnapbayToolModel&, const Paths&)> snapbay;

    static HandOffExecutors standard();
};
