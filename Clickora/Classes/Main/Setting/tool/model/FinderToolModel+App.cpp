/*
 * Carries out the Finder tools on the paths the user selected. execute chooses the worker by the
 * tool's type; workers that change files mostly run inside withAccess, get told whether access was
 * granted and do nothing if it was not. Some of them fill a shared counter, from which execute
 * chooses a sound when it finishes. Cut and paste are linked by a list of paths in the group
 * defaults: cut stores it, and paste clears or shortens it after watching the files move. File
 * hashes have an entry of their own, executeFileInfo.
 */
#include "FinderToolModel.h"

#include "AppManager.h"
#include "Async.h"
#include "CGEvent.h"
#include "Clock.h"
#include "Config.h"
#include "FinderMetadata.h"
#include "FontMacro.h"
#include "KeyMacro.h"
#include "NSAlert+Extensions.h"
#include "NSEvent.h"
#include "NSFileManager.h"
#include "NSObject+Notification.h"
#include "NSPasteboard.h"
#include "NSRegularExpression.h"
#include "NSScreen+Extensions.h"
#include "NSScrollView.h"
#include "NSSharingService.h"
#include "NSString.h"
#include "NSStringEncoding.h"
#include "NSTextView.h"
#include "NSWorkspace.h"
#include "NotificationNames.h"
#include "PathModel.h"
#include "PlatformPaths.h"
#include "QZFileAccess.h"
#include "QZLog.h"
#include "QZPermissionManager.h"
#include "QZTool+App.h"
#include "QZTool.h"
#include "QZUserDefaults.h"
#include "String+Path.h"
#include "String+Size.h"
#include "StringLocal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The items a counting tool handles and how many of them worked; shared by one call and the completion that
// does its work.
struct Counters {
    // Set once access is granted. While it is 0, execute takes it that nothing was counted and
    // plays no sound.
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

// The list must not be empty. For one selected folder /a/b this gives enclosing /a and selection
// /a/b; for a single file /a/b/x both are the holding folder.
Folders foldersOf(const std::vector<std::string>& paths)
{
    auto& first = paths.front();
    bool oneFolder = paths.size() == 1 && isDirectory(*String::fileUrl(first));
    std::string enclosing = String::deletingLastPathComponent(first);
    if (!oneFolder) {
        if (auto common = commonParentDirectory(paths))
            enclosing = *common;
    }
    // The common folder can itself be selected, as with /a/b and /a/b/c when /a/b is found as the
    // common one. An item is moved or removed in the folder above it, so /a is taken instead.
    if (std::find(paths.begin(), paths.end(), enclosing) != paths.end())
        enclosing = String::deletingLastPathComponent(enclosing);
    return { enclosing, oneFolder ? first : enclosing };
}

// The work may run after the caller has returned, when the user answers the access panel. Callers
// therefore capture paths by value and counters by shared pointer.
void withAccess(const std::string& folder, std::function<void(bool)> work)
{
    QZFileAccess::shared()->requestAccess(folder, false, std::move(work));
}

std::string listText(const std::vector<std::string>& paths)
{
    return Value(Array(paths.begin(), paths.end())).description();
}

std::string homePrefix() { return PlatformPaths::homeDirectory(); }

void sendShortcutToDesktop(bool granted, const std::vector<std::string>& paths, Counters& counters)
{
    if (!granted)
        return;
    counters.total = static_cast<int>(paths.size());
    auto fileManager = NSFileManager::defaultManager();
    for (auto& path : paths) {
        // availableFilePath picks a free name, so an item of the same name on the desktop is not
        // replaced.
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
    // All items go into one sharing request. If the service is not available, nothing happens.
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
        // /a/report.txt gives "report" as a name and stays whole as a path. The line feed goes
        // between items, so the text does not end in one.
        text += names ? String::deletingPathExtension(String::lastPathComponent(paths[i])) : paths[i];
    }
    auto pasteboard = NSPasteboard::generalPasteboard();
    // A pasteboard has to be cleared before writing: this drops the old contents and makes the
    // process its owner.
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
        // /a/photo.jpg gets a new empty folder /a/photo beside it; the file is not moved into it.
        // An item without an extension already occupies that name, so a free one is needed.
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
    // Tries the main screen, then the built-in one, then the first in the list, and gives up when
    // there is none. Of several selected pictures the first is used.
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
    // The new entries are appended to a copy of the list, in the order of the selection, and the
    // whole list is then set again.
    auto list = config->commonDirList();
    auto home = homePrefix();
    for (auto& path : paths) {
        auto stored = path.rfind(home, 0) == 0 ? "~" + path.substr(home.size()) : path;
        list.push_back(std::make_shared<PathModel>(stored, String::lastPathComponent(path)));
    }
    config->setCommonDirList(std::move(list));
    // The method that leads here is const, while the notification takes a changeable object, hence
    // the cast. The sender is null if no shared pointer owns the tool.
    auto self = tool.weak_from_this().lock();
    postNotification(std::const_pointer_cast<NSObject>(self), NSNotificationNameAddCommonDirectorySuccessfully);
}

void grantWritePermission(bool granted, const std::vector<std::string>& paths)
{
    if (!granted)
        return;
    for (auto& path : paths) {
        // The mask 07777 drops the file-type bits and keeps the permission bits. A mode of 0644
        // becomes 0666 and 0555 becomes 0777.
        struct stat info;
        // An unreadable mode is left alone: setting 0222 alone would take the item's other permissions away.
        bool changed = stat(path.c_str(), &info) == 0 && chmod(path.c_str(), (info.st_mode & 07777) | 0222) == 0;
        QZLOG("Grant write permission to file(" + path + (changed ? ") success" : ") error"));
    }
}

// MARK: Cut and paste

const char* const kFileCutKey = "FileCut";
const char* const kMouseLocationKey = "FinderSyncMouseLocation";
// How long a paste waits for the Finder to bring the items in, in seconds, and how often it looks.
constexpr double kPasteTimeout = 10;
// With the 10-second limit this makes about 200 looks at most.
constexpr double kPastePollInterval = 0.05;

// Uses lstat so that a symbolic link counts as present even when its target is gone. A path that
// cannot be examined counts as absent.
bool exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Sets the hidden flag on each path in order; with `stopAtFailure` the first failure ends the run. The paths
// whose flag could not be set.
std::vector<std::string> setHidden(
    const std::vector<std::string>& paths, bool hidden, const std::string& failureText, bool stopAtFailure)
{
    std::vector<std::string> failed;
    for (auto& path : paths) {
        NSError error;
        if (FinderMetadata::setHidden(path, hidden, &error))
            continue;
        QZLOG(failureText + error.localizedDescription);
        failed.push_back(path);
        // The paths after the failed one are left as they are and do not appear in the result.
        if (stopAtFailure)
            break;
    }
    return failed;
}

// A new cut replaces the pending one: its items that are hidden (a hiding cut hid them) are shown again
// first, and when one of them stays hidden the new cut is not made, so no item is left hidden and unlisted.
void cut(const std::vector<std::string>& paths, const std::string& enclosing, bool hide)
{
    // Captures copies, because it may run from the access callback below, after cut has returned.
    auto store = [paths, enclosing, hide] {
        withAccess(enclosing, [paths, hide](bool granted) {
            if (!granted)
                return;
            // The list is written before anything is hidden, so an item hidden by this cut is on
            // the list even if hiding stops halfway.
            QZUserDefaults::shared().setObjectForGroupKey(Value(Array(paths.begin(), paths.end())), kFileCutKey);
            if (hide)
                setHidden(paths, true, "Finder cut set file hidden error : ", true);
        });
    };
    std::vector<std::string> hiddenEarlier;
    for (auto& path : pendingCutPaths()) {
        // An item whose flag cannot be read counts as visible and does not hold up the new cut.
        if (FinderMetadata::isHidden(path).value_or(false))
            hiddenEarlier.push_back(path);
    }
    if (hiddenEarlier.empty()) {
        store();
        return;
    }
    withAccess(String::deletingLastPathComponent(hiddenEarlier.front()), [hiddenEarlier, store](bool granted) {
        // Without access the earlier list stays pending and the new cut is dropped.
        if (!granted)
            return;
        // Goes on after a failure so that as many of the earlier items as possible become visible
        // again.
        auto stillHidden = setHidden(hiddenEarlier, false, "Finder cut set file unhidden error : ", false);
        // Items that have disappeared since the earlier cut cannot be shown and must not block the
        // new one.
        std::erase_if(stillHidden, [](auto& path) { return !exists(path); });
        if (!stillHidden.empty()) {
            QZLOG("Finder cut keeps the earlier cut: its items stay hidden " + listText(stillHidden));
            playSound(SoundType::failure);
            return;
        }
        store();
    });
}

// The point of NSStringFromPoint's text form "{x, y}"; none for any other text.
std::optional<CGPoint> pointFromString(const std::string& text)
{
    double x = 0, y = 0;
    char close = 0;
    // "{12, 34.5}" gives the point 12, 34.5. The closing brace is read as a third value, so the
    // cut-off text "{12, 34" yields two and is refused. scanf also accepts "nan" and "inf" as
    // numbers, hence the test for finite values.
    if (std::sscanf(text.c_str(), " {%lf ,%lf %c", &x, &y, &close) != 3 || close != '}' || !std::isfinite(x)
        || !std::isfinite(y))
        return std::nullopt;
    return CGPoint { x, y };
}

// Clicks where the folder-background menu was opened, so that its Finder window becomes the active one, and
// puts the pointer back.
void clickAtStoredMenuLocation()
{
    auto& defaults = QZUserDefaults::shared();
    auto stored = defaults.stringForGroupKey(kMouseLocationKey);
    if (!stored || stored->empty())
        return;
    // Removed before it is parsed, so the place is used for one paste at most and unreadable text
    // is not met again.
    defaults.removeObjectForGroupKey(kMouseLocationKey);
    auto point = pointFromString(*stored);
    if (!point)
        return;
    // Posted mouse events count y from the top of the main screen, while NSEvent::mouseLocation
    // counts it from the bottom, so points are converted before use.
    auto clickAt = ConvertToBottomLeftCoordinateSystem(*point);
    // Read before the click is posted, because that click moves the pointer and its old place
    // would be lost.
    auto current = ConvertToBottomLeftCoordinateSystem(NSEvent::mouseLocation());
    // The press has to come before the release for the two to make a click.
    for (auto type : { kCGEventLeftMouseDown, kCGEventLeftMouseUp }) {
        if (auto event = CGEventCreateMouseEvent(nullptr, type, clickAt, kCGMouseButtonLeft))
            CGEventPost(kCGSessionEventTap, event);
    }
    if (auto moved = CGEventCreateMouseEvent(nullptr, kCGEventMouseMoved, current, kCGMouseButtonLeft))
        CGEventPost(kCGHIDEventTap, moved);
}

// The Finder moves the items in its own time. The cut ends, and the paste counts as a success, only once
// every item has left its place for the destination; what has not arrived by the deadline stays cut.
struct PasteWatch {
    std::string destination;
    std::vector<std::string> moving; // items from other folders
    // The number of entries in the destination before the paste, against which arrivals are
    // measured.
    std::size_t entriesBefore { 0 };
    // A point in time on Clock::current(), not a duration.
    double deadline { 0 };
};

// A folder that cannot be read counts as having 0 entries.
std::size_t entryCount(const std::string& folder)
{
    return NSFileManager::defaultManager()
        ->contentsOfDirectoryAtPath(folder)
        .value_or(std::vector<std::string> {})
        .size();
}

// Takes one look and, if the items are still on their way, schedules itself again, so the thread
// is free between looks. The scheduled block holds the shared watch and so keeps it alive.
void watchPaste(std::shared_ptr<PasteWatch> watch)
{
    std::vector<std::string> remaining;
    for (auto& path : watch->moving) {
        if (exists(path))
            remaining.push_back(path);
    }
    // Both tests are needed, since an item may have left its folder before it shows up in the
    // destination. With 5 entries before and 2 items moving, the paste is complete at 7 entries or
    // more and with both sources gone. If nothing had to move, the first look succeeds.
    bool arrived = remaining.empty() && entryCount(watch->destination) >= watch->entriesBefore + watch->moving.size();
    if (!arrived && Clock::current()->now() < watch->deadline) {
        Async::after(kPastePollInterval, [watch] { watchPaste(watch); });
        return;
    }
    auto& defaults = QZUserDefaults::shared();
    if (arrived) {
        defaults.removeObjectForGroupKey(kFileCutKey);
        playSound(SoundType::success);
        return;
    }
    QZLOG("Finder paste failed: not moved into " + watch->destination + " " + listText(remaining));
    // After the deadline just the items still in their old place stay cut. If all have left theirs
    // but the destination did not grow enough, no path is left to paste and the list is dropped,
    // still with the failure sound.
    if (remaining.empty())
        defaults.removeObjectForGroupKey(kFileCutKey);
    else
        defaults.setObjectForGroupKey(Value(Array(remaining.begin(), remaining.end())), kFileCutKey);
    playSound(SoundType::failure);
}

void paste(const std::vector<std::string>& paths)
{
    auto cutPaths = pendingCutPaths();
    if (cutPaths.empty())
        return;
    // Posting a click to another application needs the accessibility permission, so without it the
    // paste ends here and the cut stays pending.
    if (!QZPermissionManager::shared()->checkPermission(QZPermissionAuthType::accessibility))
        return;
    clickAtStoredMenuLocation();
    // The destination is the first path; execute has already made sure that there is one.
    auto destination = paths.front();
    withAccess(destination, [destination, cutPaths](bool granted) {
        if (!granted)
            return;
        auto watch = std::make_shared<PasteWatch>();
        watch->destination = destination;
        for (auto& path : cutPaths) {
            // Shown again before the paste, so that items hidden by the cut do not arrive hidden.
            FinderMetadata::setHidden(path, false);
            // An item already in the destination would not leave its place, and waiting for it
            // would run into the deadline.
            if (String::deletingLastPathComponent(path) != destination)
                watch->moving.push_back(path);
        }
        // Counted before the paste is sent. Later, items that had already arrived would be in the
        // starting number and the expected total could not be reached.
        watch->entriesBefore = entryCount(destination);
        watch->deadline = Clock::current()->now() + kPasteTimeout;
        pasteIntoFrontFinderWindow(cutPaths, true);
        watchPaste(watch);
    });
}

// MARK: Dissolve folder and delete directly

// Moves each folder's entries up into its parent under free names, then removes the folder when it is empty.
// The deepest folders go first; the first failure ends the tool.
void dissolveFolder(bool granted, const std::vector<std::string>& paths, Counters& counters)
{
    if (!granted)
        return;
    auto ordered = paths;
    // With /a and /a/b both selected, /a/b is emptied into /a first and then /a into its parent.
    // The other way round, /a/b would have moved before its turn and its path would no longer
    // exist.
    std::stable_sort(ordered.begin(), ordered.end(), [](auto& left, auto& right) {
        return String::pathComponents(left).size() > String::pathComponents(right).size();
    });
    counters.total = static_cast<int>(ordered.size());
    auto fileManager = NSFileManager::defaultManager();
    for (auto& folder : ordered) {
        auto parent = String::deletingLastPathComponent(folder);
        NSError error;
        auto entries = fileManager->contentsOfDirectoryAtPath(folder, &error);
        if (!entries) {
            QZLOG("解散文件夹失败: " + error.localizedDescription);
            // Folders dissolved so far stay dissolved. The count remains below the total, which
            // gives the failure sound.
            return;
        }
        // An entry may bear its folder's own name: x inside /p/x would go to /p/x, which the
        // folder still occupies, so it gets a free name.
        for (auto& name : *entries) {
            if (!fileManager->moveItemAtPath(folder + "/" + name, availableFilePath(parent + "/" + name), &error)) {
                QZLOG("解散文件夹失败: " + error.localizedDescription);
                return;
            }
        }
        // Never a recursive remove: what arrived meanwhile stays.
        if (::rmdir(folder.c_str()) != 0) {
            QZLOG("解散文件夹失败: " + NSError::posix(errno, folder).localizedDescription);
            return;
        }
        // Counts folders, not the entries moved out of them.
        ++counters.succeeded;
    }
}

void deleteDirectly(bool granted, const std::vector<std::string>& paths, Counters& counters)
{
    if (!granted)
        return;
    counters.total = static_cast<int>(paths.size());
    auto fileManager = NSFileManager::defaultManager();
    for (auto& path : paths) {
        NSError error;
        // Removes the item for good instead of moving it to the Trash. The first failure ends the
        // run and leaves the remaining items untouched.
        if (!fileManager->removeItemAtPath(path, &error)) {
            QZLOG("Finder delete directly remove item error : " + error.localizedDescription);
            return;
        }
        ++counters.succeeded;
    }
}

// Only the stored "Do Not Require Confirmation" choice (1) skips the question.
bool confirmsPermanentDelete(const FinderToolModel& tool)
{
    // A tool without a stored choice compares unequal to 1 and therefore asks. In the alert, index
    // 0 is the "Sure" button.
    if (tool.selectOptionIndex() == std::optional<std::int64_t>(1))
        return true;
    return NSAlertShow({ .title = String::local("Kind tips"),
               .message = String::local("The files you selected will be permanently deleted!"),
               .buttons = { String::local("Sure"), String::local("Cancel") } })
        == 0;
}

// MARK: Hiding files and extensions

struct HideTexts {
    // The beginnings of two log lines: one for the step that makes a file writable, one for
    // setting the flag itself.
    const char* permission;
    const char* value;
};

HideTexts hideTexts(FinderToolType type)
{
    switch (type) {
    case FinderToolType::unhideAll:
        return { "Finder unhide all set file permission 0644 error : ", "Finder unhide all set file hidden error : " };
    case FinderToolType::hideAll:
        return { "Finder hide all set file permission 0644 error : ", "Finder hide all set file hidden error : " };
    case FinderToolType::unhideSelected:
        return { "Finder unhide selected set file permission 0644 error : ",
            "Finder unhide selected set file hidden error : " };
    case FinderToolType::hideSelected:
        return { "Finder hide selected set file permission 0644 error : ",
            "Finder hide selected set file hidden error : " };
    default:
        return { "Finder hide or show file extension set file permission 0644 error : ",
            "Finder hide or show file extension error : " };
    }
}

// A file the process cannot write gets the owner's write bit (its other bits stay), so its flags can be set.
void makeOwnerWritable(const std::string& path, const char* failureText)
{
    auto fileManager = NSFileManager::defaultManager();
    bool directory = false;
    // Writable files, missing items and folders are left alone. fileExistsAtPath fills
    // `directory`, so it has to come before the test of that variable.
    if (fileManager->isWritableFileAtPath(path) || !fileManager->fileExistsAtPath(path, &directory) || directory)
        return;
    struct stat info;
    // Mode 0444 becomes 0644 and 0400 becomes 0600. chmod runs only if stat gave the old mode. A
    // failure is logged, and hideItem still tries to set the flag.
    if (::stat(path.c_str(), &info) != 0 || ::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR) != 0)
        QZLOG(failureText + NSError::posix(errno, path).localizedDescription);
}

void hideItem(FinderToolType type, const std::string& path)
{
    auto texts = hideTexts(type);
    makeOwnerWritable(path, texts.permission);
    NSError error;
    if (type == FinderToolType::hideOrShowFileExtension) {
        // The present state is read for each file, so a mixed selection is flipped file by file
        // and not brought to one common state. If it cannot be read, the file is left as it is.
        auto hidden = FinderMetadata::isExtensionHidden(path, &error);
        if (!hidden) {
            QZLOG(texts.value + error.localizedDescription);
            return;
        }
        if (!FinderMetadata::setExtensionHidden(path, !*hidden, &error))
            QZLOG(texts.value + error.localizedDescription);
        return;
    }
    // The remaining types, unhideAll and unhideSelected, clear the flag through the same call.
    bool hide = type == FinderToolType::hideAll || type == FinderToolType::hideSelected;
    if (!FinderMetadata::setHidden(path, hide, &error))
        QZLOG(texts.value + error.localizedDescription);
}

void hideFilesOrExtensions(bool granted, FinderToolType type, const std::vector<std::string>& paths)
{
    if (!granted)
        return;
    // The types for a selection work on the selected items themselves. hideAll and unhideAll treat
    // the first path as a folder and work on its direct entries, without going into subfolders.
    if (type != FinderToolType::hideAll && type != FinderToolType::unhideAll) {
        for (auto& path : paths)
            hideItem(type, path);
        return;
    }
    auto& folder = paths.front();
    NSError error;
    auto entries = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder, &error);
    if (!entries) {
        QZLOG("Finder get " + folder + " contentsOfDirectory error : " + error.localizedDescription);
        return;
    }
    // Names with a leading dot are hidden by convention, whatever their flag, so neither hideAll
    // nor unhideAll touches them.
    for (auto& name : *entries) {
        if (!name.starts_with("."))
            hideItem(type, folder + "/" + name);
    }
}

// MARK: Garbled file-name repair

// A name that stays one item of its folder.
bool isSafeFileName(const std::string& name) { return NSString::isPlainFileName(name); }

// The pattern is compiled on the first call and kept. If it could not be compiled, no text counts
// as holding a Chinese character.
bool holdsChineseCharacter(const std::string& text)
{
    static auto pattern = NSRegularExpression::regularExpressionWithPattern("[\\u4e00-\\u9fa5]");
    return pattern && pattern->firstMatchInString(text).has_value();
}

void renameGarbled(const std::string& path, const std::string& name)
{
    auto oldName = String::lastPathComponent(path);
    if (oldName == name)
        return;
    // Decoding can bring out a slash: "a%2Fb" becomes "a/b", which would point into another folder
    // instead of naming the item.
    if (!isSafeFileName(name)) {
        QZLOG("Finder fix garbled filename error : the repaired name is no file name: " + name);
        return;
    }
    auto destination = availableFilePath(String::deletingLastPathComponent(path) + "/" + name);
    NSError error;
    if (NSFileManager::defaultManager()->moveItemAtPath(path, destination, &error))
        QZLOG("Finder fix garbled filename 转换成功 " + oldName + " -> " + name);
    else
        QZLOG("Finder fix garbled filename error : " + error.localizedDescription);
}

void fixGarbledFilename(bool granted, const std::vector<std::string>& paths)
{
    if (!granted)
        return;
    const auto gb18030 = CFStringConvertEncodingToNSStringEncoding(kCFStringEncodingGB_18030_2000);
    for (auto& path : paths) {
        auto name = String::lastPathComponent(path);
        // "%E4%B8%AD.txt" becomes "中.txt". A name without escapes decodes to itself and goes on to
        // the second method. Once this branch is taken the second method is skipped, even if the
        // rename fails.
        if (auto decoded = NSString::stringByRemovingPercentEncoding(name);
            decoded && !decoded->empty() && *decoded != name) {
            QZLOG("URL Decode 进行修复");
            renameGarbled(path, *decoded);
            continue;
        }
        // File names may hold an accented letter as a base letter plus a mark, and the mark has no
        // Latin-1 byte. Composed into one character, é becomes the single byte E9.
        auto precomposed = NSStringPrecomposedWithCanonicalMapping(name);
        // Turns the characters back into the bytes they were misread from. A name with a character
        // outside Latin-1, such as a proper Chinese one, gives no bytes and is left alone.
        auto latin1 = precomposed ? NSStringDataUsingEncoding(*precomposed, NSISOLatin1StringEncoding) : std::nullopt;
        bool repaired = false;
        if (latin1) {
            struct Reading {
                NSStringEncoding encoding;
                const char* log;
            };
            // UTF-8 comes first because it is the stricter reading; GB18030 would also accept many
            // UTF-8 byte runs and give wrong characters. The bytes D6 D0, seen as "ÖÐ", are not
            // valid UTF-8 and become 中 as GB18030.
            for (auto reading : { Reading { NSUTF8StringEncoding, "ISO Latin1 -> UTF-8 进行修复" },
                     Reading { gb18030, "ISO Latin1 -> GB18030 进行修复" } }) {
                auto candidate = NSStringWithBytes(*latin1, reading.encoding);
                // Requiring a Chinese character keeps ordinary accented names from being renamed
                // to a chance reading.
                if (candidate && *candidate != name && holdsChineseCharacter(*candidate)) {
                    QZLOG(reading.log);
                    renameGarbled(path, *candidate);
                    repaired = true;
                    break;
                }
            }
        }
        if (!repaired)
            QZLOG("Finder fix garbled filename fail: " + name);
    }
}

// MARK: File information

struct HashCommand {
    // Ends in a blank, as the path is appended directly.
    const char* command;
    // md5 prints the digest at the end of its line, shasum at the beginning. The name in between
    // or after may hold blanks, so just the outer fields can be relied on.
    bool lastField; // else the first
    const char* label;
    // Four bits make one hexadecimal digit, so SHA-256 has 256 / 4 = 64.
    std::size_t digits;
};

std::optional<HashCommand> hashCommand(MenuItemTag tag)
{
    switch (tag) {
    case MenuItemTag::md5:
        return HashCommand { "md5 ", true, "MD5", 32 };
    case MenuItemTag::sha1:
        return HashCommand { "shasum -a 1 ", false, "SHA1", 40 };
    case MenuItemTag::sha256:
        return HashCommand { "shasum -a 256 ", false, "SHA256", 64 };
    case MenuItemTag::sha512:
        return HashCommand { "shasum -a 512 ", false, "SHA512", 128 };
    // Other tags have no command, and showFileHash then lists the file names alone.
    default:
        return std::nullopt;
    }
}

// The digest in the command's output, in lower case: its last or first blank-separated field. shasum marks
// a line whose name it had to escape (a backslash or a line feed in it) with a leading backslash, which is
// not part of the digest. Nothing when the field is no digest of the expected length.
std::optional<std::string> digestInOutput(const std::string& output, const HashCommand& command)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        // Two blanks in a row, as between digest and name in shasum's output, give an empty field.
        // This does no harm, since just the first or last field is used.
        auto blank = output.find(' ', start);
        fields.push_back(output.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    auto value = command.lastField ? fields.back() : fields.front();
    if (!command.lastField && value.starts_with("\\"))
        value.erase(0, 1);
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold.
    std::transform(
        value.begin(), value.end(), value.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Also turns away an error message that took the place of the digest.
    if (value.size() != command.digits || value.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return value;
}

// Asks for each folder in turn, then runs the completion with whether every one was granted.
void withAccessToEach(std::vector<std::string> folders, std::function<void(bool)> completion)
{
    // The end of the recursion: an empty list means that no folder was refused.
    if (folders.empty()) {
        completion(true);
        return;
    }
    // Copied out before the erase, which would leave a reference pointing at the next folder.
    auto folder = folders.front();
    folders.erase(folders.begin());
    // The lambda is mutable so that the captured list and completion can be moved on to the next
    // round. The first refusal ends the chain, and the folders after it are not asked for.
    withAccess(folder, [folders = std::move(folders), completion = std::move(completion)](bool granted) mutable {
        if (!granted) {
            completion(false);
            return;
        }
        withAccessToEach(std::move(folders), std::move(completion));
    });
}

} // namespace

void FinderToolModel::executeFileInfo(MenuItemTag tag, const std::vector<std::string>& urls)
{
    if (urls.empty())
        return;
    // One file: its own path; several: the folder of each of them, each folder once.
    std::vector<std::string> folders;
    if (urls.size() == 1) {
        folders.push_back(urls.front());
    } else {
        for (auto& path : urls) {
            auto folder = String::deletingLastPathComponent(path);
            // /a/x, /a/y and /b/z lead to two requests, for /a and /b.
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    }
    withAccessToEach(std::move(folders), [urls, tag](bool granted) { showFileHash(granted, urls, tag); });
}

void FinderToolModel::showFileHash(bool granted, const std::vector<std::string>& urls, MenuItemTag tag)
{
    if (!granted)
        return;
    auto font = Font(13);
    const auto unlimited = std::numeric_limits<CGFloat>::max();
    auto command = hashCommand(tag);
    std::string text;
    std::string label;
    CGFloat widest = 0;
    auto addLine = [&](const std::string& line) {
        text += line + "\n";
        // Measured without a width limit, so each line counts in its unwrapped length; the widest
        // one sets the width of the view.
        widest = std::max(widest, String::sizeWith(line, unlimited, font).width);
    };
    for (auto& path : urls) {
        addLine(String::lastPathComponent(path) + " :");
        if (!command)
            continue;
        label = command->label;
        auto output = executeShell(command->command + String::shellFilePath(path));
        // The file keeps its name line, just without a digest below it, and the other files are
        // still handled.
        if (!output)
            continue;
        if (auto digest = digestInOutput(*output, *command))
            addLine(*digest);
        else
            QZLOG("Finder file information: no digest in the output for " + path);
    }
    // addLine ends each line with a line feed. The last one would add an empty line to the
    // measured height and to the copied text.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text.empty())
        return;

    // Up to 600 points the view is as high as its text; longer text is scrolled. With a widest
    // line of 300 the view is 320 wide.
    auto height = std::min<CGFloat>(String::sizeWith(text, widest, font).height, 600);
    auto scrollView = makeObject<NSScrollView>(NSRect { { 0, 0 }, { widest + 20, height } });
    scrollView->setDrawsBackground(false);
    scrollView->setHasVerticalScroller(true);
    auto textView = makeObject<NSTextView>(NSRect { { 0, 0 }, { widest + 20, height } });
    textView->setString(text);
    textView->setEditable(false);
    textView->setDrawsBackground(false);
    textView->setFont(font);
    textView->setVerticallyResizable(true);
    textView->sizeToFit();
    scrollView->setDocumentView(textView);

    auto chosen = NSAlertShow({ .title = String::local("File Information"),
        .message = label,
        .accessoryView = scrollView,
        .buttons = { String::local("Copy"), String::local("Cancel") } });
    // Index 0 is "Copy"; any other answer leaves the pasteboard as it was.
    if (chosen != 0)
        return;
    auto pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->clearContents();
    pasteboard->setString(text, NSPasteboardTypeString);
}

void FinderToolModel::execute(const std::vector<std::string>& urls) const
{
    QZLOG("Finder tool execute \"" + rawValue(m_finderToolType) + "\" -> " + listText(urls));
    // The code below relies on at least one path: foldersOf, paste and setAsWallpaper take the
    // first without asking.
    if (urls.empty())
        return;
    auto folders = foldersOf(urls);
    // Shared with the callbacks, which may run after this method has returned.
    auto counters = std::make_shared<Counters>();

    switch (m_finderToolType) {
    case FinderToolType::fileInfo:
        // Hashing needs a menu tag to choose the algorithm, so it starts from executeFileInfo
        // instead.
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
        // The new folder is made beside the item, so access is asked for the enclosing folder even
        // when the selection is itself a folder.
        withAccess(
            folders.enclosing, [urls, counters](bool granted) { createFolderByFilename(granted, urls, *counters); });
        break;
    case FinderToolType::cut:
        // Option 1 hides the items while they are cut; any other choice, or none, leaves them
        // visible.
        cut(urls, folders.enclosing, selectOptionIndex() == std::optional<std::int64_t>(1));
        break;
    case FinderToolType::paste:
        paste(urls);
        break;
    case FinderToolType::dissolveFolder:
        withAccess(folders.enclosing, [urls, counters](bool granted) { dissolveFolder(granted, urls, *counters); });
        break;
    case FinderToolType::deleteDirectly:
        // The question comes before the access request, so a cancelled delete does not ask for
        // access.
        if (confirmsPermanentDelete(*this))
            withAccess(folders.enclosing, [urls, counters](bool granted) { deleteDirectly(granted, urls, *counters); });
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
        withAccess(folders.selection,
            [type = m_finderToolType, urls](bool granted) { hideFilesOrExtensions(granted, type, urls); });
        break;
    case FinderToolType::fixGarbledFilename:
        withAccess(folders.selection, [urls](bool granted) { fixGarbledFilename(granted, urls); });
        break;
    }

    // Work still waiting for the user's answer in the access panel has counted nothing yet: no sound.
    if (counters->total > 0) {
        // Partial success counts as failure: 2 of 3 items give the failure sound. Tools that leave
        // the counters at 0 get no sound from here; paste, for one, plays its own.
        bool complete = counters->succeeded == counters->total;
        if (m_finderToolType == FinderToolType::deleteDirectly)
            playSound(complete ? SoundType::emptyTrash : SoundType::failure);
        else
            playSound(complete ? SoundType::success : SoundType::failure);
    }
}
