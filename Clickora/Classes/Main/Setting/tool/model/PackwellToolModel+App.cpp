/*
 * Hands the selected paths to the separate archive application through the defaults of its shared
 * group. If that application's own menu holds the same action, the paths are stored and a URL
 * names the menu position. Otherwise a request dictionary is stored, and the application is told
 * by notification when running, or launched when not. In both routes the data must be stored
 * before the other side is woken, because neither the URL nor the notification carries the paths.
 */
#include "PackwellToolModel.h"

#include "AppMacro.h"
#include "AppSettings.h"
#include "Async.h"
#include "CommandMacro.h"
#include "Const.h"
#include "NSWorkspace.h"
#include "NotificationNames.h"
#include "QZCFNotificationCenter.h"
#include "QZLog.h"
#include "QZTool.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "String+Path.h"

namespace {

// The title of the same action in the archive application's own menu layout.
const char* packwellMenuTitle(PackwellToolType type)
{
    // These strings are compared whole with the "item" values of the stored menu, so they must not
    // be localised or reworded here.
    switch (type) {
    case PackwellToolType::compress7Z:
        return "Compress as 7z";
    case PackwellToolType::compressZIP:
        return "Compress as zip";
    case PackwellToolType::extractToCurrentFloder:
        return "Decompress to current folder";
    }
    return "";
}

// The position of the first non-empty entry of the archive application's "rightMenu" whose "item" is the title.
std::optional<std::size_t> menuPosition(const std::string& title)
{
    auto config = QZUserDefaults::shared().dictionaryForGroup(kPackwellGroupIdentifier, "config");
    if (!config)
        return std::nullopt;
    auto found = config->find("rightMenu");
    if (found == config->end() || !found->second.array())
        return std::nullopt;
    auto& entries = *found->second.array();
    // The index counts skipped entries as well, because it is sent on as a position in the full
    // stored list: an empty entry followed by "Compress as zip" gives 1, not 0.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto* entry = entries[i].dictionary();
        if (!entry || entry->empty())
            continue;
        auto item = entry->find("item");
        if (item != entry->end() && item->second.string() && *item->second.string() == title)
            return i;
    }
    return std::nullopt;
}

} // namespace

void PackwellToolModel::execute(const std::vector<std::string>& urls) const
{
    QZLOG(
        "Packwell execute \"" + rawValue(m_toolType) + "\" -> " + Value(Array(urls.begin(), urls.end())).description());
    if (urls.empty())
        return;
    bool free = AppIsInstalled(kPackwellBundleIdentifier);
    bool pro = AppIsInstalled(kPackwellProBundleIdentifier);
    bool offline = AppIsInstalled(kPackwellOfflineBundleIdentifier);
    // With no edition installed, the store page opens and nothing is written to the shared group.
    if (!free && !pro && !offline) {
        openUrl(kPackwellAppStoreURL);
        return;
    }

    auto& defaults = QZUserDefaults::shared();
    if (auto position = menuPosition(packwellMenuTitle(m_toolType))) {
        defaults.setObjectForGroup(
            kPackwellGroupIdentifier, "FinderSyncSelectedUrls", Value(Array(urls.begin(), urls.end())));
        OpenUrl(RightMenu::shared()->packwellAppInfo().scheme + "://finderSync?index=" + std::to_string(*position));
        return;
    }

    std::string files;
    for (auto& path : urls)
        files += (files.empty() ? "" : "|") + String::fileUrl(path)->absoluteString();
    bool extract = m_toolType == PackwellToolType::extractToCurrentFloder;
    // Flags are stored as the string "0", not as numbers or Booleans. Type and Method are added
    // for compression only, DeleteArchive for extraction only.
    Dictionary request { { "Files", Value(files) }, { "Separate", Value("0") } };
    if (extract) {
        request["DeleteArchive"] = Value("0");
    } else {
        request["Type"] = Value(m_toolType == PackwellToolType::compress7Z ? "7z" : "zip");
        request["Method"] = Value("-mx1");
    }
    // The key and the notification must be chosen as a pair, since the notification alone tells
    // the receiver which action is waiting.
    std::string key = extract ? "DicOfDecompressFromFinderSync" : "DicOfCompressFromFinderSync";
    std::string notification = extract ? DecompressFromFinderSync : CompressFromFinderSync;
    defaults.setObjectForGroup(kPackwellGroupIdentifier, key, Value(request));

    // The key is captured by value because this runs from a timer, after execute has returned.
    auto removeRequest = [key] { QZUserDefaults::shared().removeObjectForGroup(kPackwellGroupIdentifier, key); };
    if (AppIsRunning(kPackwellBundleIdentifier) || AppIsRunning(kPackwellProBundleIdentifier)) {
        // The request is stored at once, announced after 0.5 seconds and removed 0.5 seconds
        // later, so it exists for about one second.
        Async::after(0.5, [notification, removeRequest] {
            QZCFNotificationCenter::shared()->postCFNotification(notification);
            Async::after(0.5, removeRequest);
        });
        return;
    }
    // Pro is launched when both Pro and the plain edition are installed.
    std::string name = pro ? "Packwell Pro" : free ? "Packwell" : "";
    if (!name.empty() && NSWorkspace::sharedWorkspace()->launchApplication(name))
        Async::after(0.5, removeRequest);
}
