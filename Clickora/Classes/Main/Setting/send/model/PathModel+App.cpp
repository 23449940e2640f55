/*
 * Runs the send-to actions of a PathModel and turns a list of models into JSON. execute() is a
 * chain of callbacks: access to the target folder, opening it in the Finder, access to the source,
 * then a delayed paste into the front Finder window. A refused step ends the chain without a
 * message from here.
 */
#include "PathModel.h"

#include "Async.h"
#include "CGEvent.h"
#include "MenuModelServices.h"
#include "NSPasteboard.h"
#include "NSString.h"
#include "QZLog.h"
#include "QZPermissionManager.h"
#include "QZTool+App.h"
#include "String+Path.h"

namespace {

void log(const std::string& text)
{
    QZLog({ Value(text) }, __QZLogStyle {}, "PathModel", "execute(_:type:)", __LINE__);
}

std::string quotedList(const std::vector<std::string>& paths)
{
    std::string text = "[";
    for (std::size_t i = 0; i < paths.size(); ++i)
        text += (i ? ", \"" : "\"") + paths[i] + "\"";
    return text + "]";
}

// Opens the folder in the Finder; false when the command failed.
bool openInFinder(const std::string& folder) { return executeCMD("open " + String::shellFilePath(folder)).has_value(); }

} // namespace

Array PathModel::jsonList(const std::vector<PathModelRef>& list)
{
    Array json;
    json.reserve(list.size());
    for (auto& entry : list)
        json.push_back(entry->toJson());
    return json;
}

void PathModel::execute(const std::vector<std::string>& urls, int type) const
{
    auto folder = expandedPath();
    auto& requestAccess = MenuModelServices::shared().requestFileAccess;

    if (type == 2) {
        log("打开常用目录: " + m_path);
        requestAccess(folder, false, [folder](bool granted) {
            if (granted)
                openInFinder(folder);
        });
        return;
    }
    if (type != 0 && type != 1)
        return;

    bool move = type == 0;
    log((move ? "移动文件到: " : "复制文件到: ") + quotedList(urls) + " -> " + m_path);
    if (!QZPermissionManager::shared()->checkPermission(QZPermissionAuthType::accessibility))
        return;
    // The callbacks hold copies of the folder, paths and mode, not the model, so they may run
    // after it is gone. With no paths the folder still opens, as urls.empty() is tested last.
    requestAccess(folder, false, [folder, urls, move](bool granted) {
        if (!granted || !openInFinder(folder) || urls.empty())
            return;
        // A single path is asked for itself; with several the parent of the first is asked for, so
        // "/a/x" and "/a/y" lead to one request for "/a".
        auto source = urls.size() == 1 ? urls.front() : NSString::deletingLastPathComponent(urls.front());
        MenuModelServices::shared().requestFileAccess(source, false, [urls, move](bool granted) {
            if (!granted)
                return;
            // The paste goes to the front Finder window, so the opened folder gets half a second
            // to come up first.
            Async::after(0.5, [urls, move] { pasteIntoFrontFinderWindow(urls, move); });
        });
    });
}
