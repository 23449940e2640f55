/*
 * Defines the identifier constants and resolves two folders inside the application group's
 * container. Both folder accessors go through one helper that finds the container, appends the
 * relative part and makes the folder when it is missing; each accessor keeps its answer in a
 * function-local static.
 */
#include "Const.h"

#include "NSFileManager.h"
#include "QZLog.h"

#ifndef CLICKORA_APP_GROUP
#error "CLICKORA_APP_GROUP names the application group"
#endif

const char* const kAppGroupIdentifier = CLICKORA_APP_GROUP;
const char* const kSnapbayProBundleIdentifier = "com.fernlake.SnapbayPro";
const char* const kSnapbayBundleIdentifier = "com.fernlake.Snapbay";
const char* const kPackwellBundleIdentifier = "com.fernlake.Packwell";
const char* const kPackwellProBundleIdentifier = "com.fernlake.PackwellPro";
const char* const kPackwellOfflineBundleIdentifier = "com.fernlake.PackwellProOffline";
const char* const kPackwellGroupIdentifier = "7XH2K5M9QD.com.fernlake.Packwell";

namespace {

std::string groupFolder(const std::string& relative)
{
    auto manager = NSFileManager::defaultManager();
    auto container = manager->containerURLForSecurityApplicationGroupIdentifier(kAppGroupIdentifier);
    // Callers get an empty string here and must test for it before joining a file name to it.
    if (!container)
        return {};
    std::string path = *container + relative;
    if (!manager->fileExistsAtPath(path)) {
        NSError error;
        if (!manager->createDirectoryAtPath(path, true, {}, &error))
            QZLOG("创建路径 " + path + " 失败: " + error.localizedDescription);
    }
    // Reached even when creation failed and was logged, so a non-empty path does not prove that
    // the folder exists.
    return path;
}

} // namespace

const std::string& kNewFileTemplatesPath()
{
    static const std::string path = groupFolder("/Templates/CreateNewFile/");
    return path;
}

const std::string& kOtherAppIconsPath()
{
    static const std::string path = groupFolder("/Templates/OthersMenuItemIcon/");
    return path;
}
