#include "FinderToolModel.h"

#include "AppManager.h"
#include "Config.h"
#include "NSFileManager.h"
#include "NSObject+Notification.h"
#include "NSPasteboard.h"
#include "NSScreen+Extensions.h"
#include "NSSharingService.h"
#include "NSWorkspace.h"
#include "NotificationNames.h"
#include "PathModel.h"
#include "PlatformPaths.h"
#include "QZFileAccess.h"
#include "QZLog.h"
#include "QZTool+App.h"
#include "QZTool.h"
#include "String+Path.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

// The items a counting tool handles and how many of them worked; shared by one call and the completion that
// does its work.
struct Counters {
    int total { 0 };
    int succeeded { 0 };
};
using SharedCounters = std::shared_ptr<Counters>;

// The folder holding the selection, and the folder a tool on the selection itself asks for: the one
// selected folder, else the holding folder.
struct Folders {
    std::string enclosing;
    std::string selection;
};

Folders foldersOf(const std::vector<std::string>& paths)
{
    auto& first = paths.front();
    bool oneFolder = paths.size() == 1 && isDirectory(*String::fileUrl(first));
    std::string enclosing = String::deletingLastPathComponent(first);
    if (!oneFolder) {
        if (auto common = commonParentDirectory(paths))
            enclosing = *common;
    }
    if (std::find(paths.begin(), paths.end(), enclosing) != paths.end())
        enclosing = String::deletingLastPathComponent(enclosing);
    return { enclosing, oneFolder ? first : enclosing };
}

void withAccess(const std::string& folder, std::function<void(bool)> work)
{
    QZFileAccess::shared()->requestAccess(folder, false, std::move(work));
}

std::string homePrefix() { return PlatformPaths::homeDirectory(); }

void sendShortcutToDesktop(bool granted, const std::vector<std::string>& paths, Counters& counters)
{
    if (!granted)
        return;
    counters.total = static_cast<int>(paths.size());
    auto fileManager = NSFileManager::defaultManager();
    for (auto& path : paths) {
        auto destination = availableFilePath(homePrefix() + "/Desktop/" + String::lastPathComponent(path));
        NSError error;
        if (fileManager->createSymbolicLinkAtPath(destination, path, &error))
            ++counters.succeeded;
        else
            QZLOG("Finder createSymbolicLink error: " + error.localizedDescription);
    }
}

void airdrop(bool granted, const std::vector<std::string>& paths)
{
    if (!granted)
        return;
    std::vector<std::shared_ptr<NSURL>> items;
    for (auto& path : paths)
        items.push_back(String::fileUrl(path));
    if (auto service = NSSharingService::sharingServiceNamed(NSSharingServiceNameSendViaAirDrop))
        service->performWithItems(items);
}

// One line per item, in order: the name without its extension, or the whole path.
void copyToPasteboard(const std::vector<std::string>& paths, bool names)
{
    std::string text;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += names ? String::deletingPathExtension(String::lastPathComponent(paths[i])) : paths[i];
    }
    auto pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->clearContents();
    pasteboard->setString(text, NSPasteboardTypeString);
}

void createFolderByFilename(bool granted, const std::vector<std::string>& paths, Counters& counters)
{
    if (!granted)
        return;
    counters.total = static_cast<int>(paths.size());
    auto fileManager = NSFileManager::defaultManager();
    for (auto& path : paths) {
        auto folder = availableFilePath(String::deletingPathExtension(path));
        NSError error;
        if (fileManager->createDirectoryAtPath(folder, true, {}, &error))
            ++counters.succeeded;
        else
            QZLOG("Finder create folder by filename error : " + error.localizedDescription);
    }
}

void setAsWallpaper(const std::vector<std::string>& paths)
{
    auto screen = NSScreen::mainScreen();
    if (!screen)
        screen = builtinScreen();
    if (!screen) {
        auto screens = NSScreen::screens();
        if (screens.empty())
            return;
        screen = screens.front();
    }
    NSWorkspace::sharedWorkspace()->setDesktopImageURL(*String::fileUrl(paths.front()), screen);
}

void addToCommonPath(const FinderToolModel& tool, const std::vector<std::string>& paths)
{
    auto config = AppManager::shared()->config();
    if (!config)
        return;
    auto list = config->commonDirList();
    auto home = homePrefix();
    for (auto& path : paths) {
        auto stored = path.rfind(home, 0) == 0 ? "~" + path.substr(home.size()) : path;
        list.push_back(std::make_shared<PathModel>(stored, String::lastPathComponent(path)));
    }
    config->setCommonDirList(std::move(list));
    auto self = tool.weak_from_this().lock();
    postNotification(std::const_pointer_cast<NSObject>(self), NSNotificationNameAddCommonDirectorySuccessfully);
}

void grantWritePermission(bool granted, const std::vector<std::string>& paths)
{
    if (!granted)
        return;
    for (auto& path : paths) {
        struct stat info;
        // An unreadable mode is left alone: setting 0222 alone would take the item's other permissions away.
        bool changed = stat(path.c_str(), &info) == 0 && chmod(path.c_str(), (info.st_mode & 07777) | 0222) == 0;
        QZLOG("Grant write permission to file(" + path + (changed ? ") success" : ") error"));
    }
}

// The tools below are not carried out yet: they ask for no access and play no sound.
void cutOrPaste(const FinderToolModel&, const std::vector<std::string>&, const Folders&, const SharedCounters&) { }
void dissolveOrDeleteDirectly(
    const FinderToolModel&, const std::vector<std::string>&, const Folders&, const SharedCounters&)
{
}
void hideFilesOrExtensions(const FinderToolModel&, const std::vector<std::string>&, const Folders&) { }
void fixGarbledFilename(const std::vector<std::string>&, const Folders&) { }

} // namespace

void FinderToolModel::execute(const std::vector<std::string>& urls) const
{
    QZLOG("Finder tool execute \"" + rawValue(m_finderToolType) + "\" -> "
        + Value(Array(urls.begin(), urls.end())).description());
    if (urls.empty())
        return;
    auto folders = foldersOf(urls);
    auto counters = std::make_shared<Counters>();

    switch (m_finderToolType) {
    case FinderToolType::fileInfo:
        break;
    case FinderToolType::sendShortcutToDesktop:
        withAccess(
            folders.selection, [urls, counters](bool granted) { sendShortcutToDesktop(granted, urls, *counters); });
        break;
    case FinderToolType::airdrop:
        withAccess(folders.selection, [urls](bool granted) { airdrop(granted, urls); });
        break;
    case FinderToolType::copyName:
        copyToPasteboard(urls, true);
        break;
    case FinderToolType::copyPath:
        copyToPasteboard(urls, false);
        break;
    case FinderToolType::createFolderByFilename:
        withAccess(
            folders.enclosing, [urls, counters](bool granted) { createFolderByFilename(granted, urls, *counters); });
        break;
    case FinderToolType::cut:
    case FinderToolType::paste:
        cutOrPaste(*this, urls, folders, counters);
        break;
    case FinderToolType::dissolveFolder:
    case FinderToolType::deleteDirectly:
        dissolveOrDeleteDirectly(*this, urls, folders, counters);
        break;
    case FinderToolType::setAsWallpaper:
        setAsWallpaper(urls);
        break;
    case FinderToolType::addToCommonPath:
        addToCommonPath(*this, urls);
        break;
    case FinderToolType::grantWritePermission:
        withAccess(folders.selection, [urls](bool granted) { grantWritePermission(granted, urls); });
        break;
    case FinderToolType::unhideAll:
    case FinderToolType::hideAll:
    case FinderToolType::unhideSelected:
    case FinderToolType::hideSelected:
    case FinderToolType::hideOrShowFileExtension:
        hideFilesOrExtensions(*this, urls, folders);
        break;
    case FinderToolType::fixGarbledFilename:
        fixGarbledFilename(urls, folders);
        break;
    }

    // Work still waiting for the user's answer in the access panel has counted nothing yet: no sound.
    if (counters->total > 0) {
        bool complete = counters->succeeded == counters->total;
        if (m_finderToolType == FinderToolType::deleteDirectly)
            playSound(complete ? SoundType::emptyTrash : SoundType::failure);
        else
            playSound(complete ? SoundType::success : SoundType::failure);
    }
}
