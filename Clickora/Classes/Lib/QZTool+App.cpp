/*
 * Gives the application its helpers for running shell commands, pasting files by synthetic
 * keystrokes, finding a common parent folder, playing sounds, managing the new-file templates and
 * finding the Finder window under the mouse. The template functions all start from the same group
 * folder and give up when there is none; their failures are logged or handed back as text. The
 * window search works in bottom-left screen coordinates, so the mouse position and each window's
 * bounds are converted before they are compared.
 */
#include "QZTool+App.h"

#include "AVAudioPlayer.h"
#include "CGEvent.h"
#include "CGWindowList.h"
#include "Const.h"
#include "KeyMacro.h"
#include "NSBundle.h"
#include "NSCharacterSet.h"
#include "NSFileManager.h"
#include "NSPasteboard.h"
#include "NSRunningApplication.h"
#include "NSScreen+Extensions.h"
#include "NSString.h"
#include "NSTask.h"
#include "QZLog.h"
#include "String+Text.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace {

// Bytes that are not valid UTF-8 give an empty string, which callers cannot tell from no output.
std::string trimmedUTF8(const Data& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    if (!NSString::isValidUTF8(text))
        return {};
    return String::trimmingPrefixCharacters(
        String::trimmingSuffixWhitespaceAndNewline(text), NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

// Runs the command to its end and returns its trimmed standard output. There is no value when the
// shell fails to launch, when it wrote to standard error, or when it did not exit normally with
// status 0.
std::optional<std::string> run(const char* shell, const char* failurePrefix, const char* successPrefix,
    const std::string& command, const std::vector<std::string>& argus)
{
    NSTaskRunOptions options { .launchPath = shell, .arguments = { "-c", command } };
    // Arguments after the command text become the shell's positional parameters counted from $0:
    // with {"a", "b"} the command sees "a" as $0 and "b" as $1.
    options.arguments.insert(options.arguments.end(), argus.begin(), argus.end());
    auto result = NSTask::runAndCollect(options);
    if (!result.launched) {
        QZLOG(failurePrefix + command + "' 发生错误: " + result.error.localizedDescription);
        return std::nullopt;
    }
    auto output = trimmedUTF8(result.standardOutput);
    auto error = trimmedUTF8(result.standardError);
    // Any text on standard error counts as failure, even with exit status 0, so a command that
    // prints warnings must redirect them.
    if (!error.empty()) {
        QZLOG(failurePrefix + command + "' 执行失败: " + error);
        return std::nullopt;
    }
    QZLOG(successPrefix + command + "' 执行成功: " + output);
    if (result.terminationReason != NSTaskTerminationReason::Exit || result.terminationStatus != 0)
        return std::nullopt;
    return output;
}

// The map owns the players for the life of the process, which keeps a sound alive after playSound
// returns and lets it be replayed without loading.
std::map<SoundType, std::shared_ptr<AVAudioPlayer>>& soundPlayers()
{
    static std::map<SoundType, std::shared_ptr<AVAudioPlayer>> players;
    return players;
}

// The templates folder, or none (logged) when there is no group container.
std::optional<std::string> templatesFolder()
{
    auto& folder = kNewFileTemplatesPath();
    if (folder.empty()) {
        QZLOG("❌ 没有应用组容器，新建文件模版目录不可用");
        return std::nullopt;
    }
    return folder;
}

} // namespace

std::optional<std::string> executeCMD(const std::string& command, const std::vector<std::string>& argus)
{
    return run("/bin/bash", "cmd '/bin/bash -c ", "cmd '", command, argus);
}

std::optional<std::string> executeShell(const std::string& command, const std::vector<std::string>& argus)
{
    return run("/bin/sh", "shell '/bin/sh -c ", "shell '", command, argus);
}

// Works through the general pasteboard, so whatever the user had copied is replaced. The
// keystrokes go to the session, not to a given process, so the target window must already have the
// keyboard focus.
void pasteIntoFrontFinderWindow(const std::vector<std::string>& paths, bool move)
{
    constexpr CGKeyCode kKeyV = 9;
    std::vector<std::shared_ptr<NSURL>> urls;
    for (auto& path : paths)
        urls.push_back(NSURL::fileURLWithPath(path));
    // The files must be on the pasteboard before the keys are posted, because the paste reads it.
    auto pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->clearContents();
    pasteboard->writeObjects(urls);

    // Command-V copies in the Finder, and adding Option turns the same paste into a move.
    CGEventFlags flags = kCGEventFlagMaskCommand | (move ? kCGEventFlagMaskAlternate : 0);
    auto keyDown = CGEventCreateKeyboardEvent(nullptr, kKeyV, true);
    auto keyUp = CGEventCreateKeyboardEvent(nullptr, kKeyV, false);
    if (keyDown) {
        CGEventSetFlags(keyDown, flags);
        CGEventPost(kCGSessionEventTap, keyDown);
    }
    if (keyUp) {
        CGEventSetFlags(keyUp, flags);
        CGEventPost(kCGSessionEventTap, keyUp);
    }
}

// Finds the deepest folder that contains every item, by comparing path components from the root.
// An empty list or a null URL gives nullptr.
std::shared_ptr<NSURL> commonParentDirectoryURL(const std::vector<std::shared_ptr<NSURL>>& urls)
{
    if (urls.empty())
        return nullptr;
    auto manager = NSFileManager::defaultManager();
    std::vector<std::vector<std::string>> folders;
    for (auto& url : urls) {
        if (!url)
            return nullptr;
        auto path = url->path();
        bool directory = false;
        // A folder stands for itself, anything else for its parent; a path where nothing exists is
        // treated like a file.
        if (!(manager->fileExistsAtPath(path, &directory) && directory))
            path = NSString::deletingLastPathComponent(path);
        folders.push_back(NSString::pathComponents(NSString::standardizingPath(path)));
    }
    // The common part cannot be longer than the shortest list, and this bound keeps list[i] below
    // in range for each of the lists.
    auto shortest = std::min_element(
        folders.begin(), folders.end(), [](auto& left, auto& right) { return left.size() < right.size(); });
    std::vector<std::string> kept;
    // With folders /a/b and /a/b/c the shortest list is "/", "a", "b"; all three match and the
    // result is /a/b. Whole components are compared, so /a/bc and /a/b share only /a.
    for (std::size_t i = 0; i < shortest->size(); ++i) {
        auto& component = (*shortest)[i];
        if (!std::all_of(folders.begin(), folders.end(), [&](auto& list) { return list[i] == component; }))
            break;
        kept.push_back(component);
    }
    if (kept.empty())
        return nullptr;
    std::string joined;
    for (auto& component : kept)
        joined = joined.empty() ? component : NSString::appendingPathComponent(joined, component);
    return NSURL::fileURLWithPath(joined, true);
}

std::optional<std::string> commonParentDirectory(const std::vector<std::string>& paths)
{
    std::vector<std::shared_ptr<NSURL>> urls;
    for (auto& path : paths)
        urls.push_back(NSURL::fileURLWithPath(path));
    auto url = commonParentDirectoryURL(urls);
    return url ? std::optional(url->path()) : std::nullopt;
}

void playSound(SoundType sound)
{
    auto& players = soundPlayers();
    if (auto found = players.find(sound); found != players.end()) {
        // Rewinds first, so a sound requested again while it is still playing starts over.
        found->second->setCurrentTime(0);
        found->second->play();
        return;
    }
    auto path = NSBundle::mainBundle()->pathForResource(rawValue(sound), "aiff");
    // A missing or unreadable sound is silently skipped and not remembered, so the next request
    // looks for it again.
    if (!path)
        return;
    auto player = AVAudioPlayer::playerWithContentsOfFile(*path);
    if (!player)
        return;
    player->setVolume(1.0);
    player->prepareToPlay();
    players[sound] = player;
    player->play();
}

// Puts fresh copies of the bundled templates into the group folder, overwriting files of the same
// names. Templates under other names stay, and one failure does not stop the rest.
void copyNewFileTemplateToGroup()
{
    static const char* const templates[]
        = { "Ai.ai", "Excel.xlsx", "Keynote.key", "Markdown.md", "Numbers.numbers", "Pages.pages", "PPT.pptx",
              "PSD.psd", "RTF.rtf", "TXT.txt", "Word.docx", "WPS_dps.dps", "WPS_et.et", "WPS_wps.wps", "XML.xml" };
    auto folder = templatesFolder();
    if (!folder)
        return;
    auto manager = NSFileManager::defaultManager();
    auto bundle = NSBundle::mainBundle();
    for (std::string file : templates) {
        // The names already carry their extensions, so the resource type is passed empty.
        auto source = bundle->pathForResource(file, "");
        if (!source) {
            QZLOG("❌ 拷贝新建文件模版失败，" + file + " 不存在");
            continue;
        }
        std::string destination = *folder + file;
        NSError error;
        // The old copy has to go first, because copying does not replace an existing item. If it
        // cannot be removed, this template is skipped and the old file stays.
        if (manager->fileExistsAtPath(destination) && !manager->removeItemAtPath(destination, &error)) {
            QZLOG("❌ 拷贝新建文件模版失败: " + error.localizedDescription);
            continue;
        }
        if (!manager->copyItemAtPath(*source, destination, &error))
            QZLOG("❌ 拷贝新建文件模版失败: " + error.localizedDescription);
    }
}

void removeAllNewFileTemplate()
{
    auto folder = templatesFolder();
    if (!folder)
        return;
    auto manager = NSFileManager::defaultManager();
    NSError error;
    auto names = manager->contentsOfDirectoryAtPath(*folder, &error);
    if (!names) {
        QZLOG("❌ 清空新建文件模版失败: " + error.localizedDescription);
        return;
    }
    // Stops at the first item that cannot be removed, so a failure can leave the folder partly
    // emptied.
    for (auto& name : *names) {
        if (!manager->removeItemAtPath(*folder + name, &error)) {
            QZLOG("❌ 清空新建文件模版失败: " + error.localizedDescription);
            return;
        }
    }
}

void removeNewFileTemplate(const NewFileModel& model)
{
    auto folder = templatesFolder();
    if (!folder)
        return;
    std::string file = model.templateFileName();
    auto manager = NSFileManager::defaultManager();
    NSError error;
    auto names = manager->contentsOfDirectoryAtPath(*folder, &error);
    if (!names) {
        QZLOG("❌ 删除新建文件模版 " + file + " 失败: " + error.localizedDescription);
        return;
    }
    // The name is compared exactly, including case, against the folder listing, and a file that is
    // not there is logged apart from a failed removal.
    if (std::find(names->begin(), names->end(), file) == names->end()) {
        QZLOG("❌ 删除新建文件模版 " + file + " : 没有找到模版文件");
        return;
    }
    if (!manager->removeItemAtPath(*folder + file, &error)) {
        QZLOG("❌ 删除新建文件模版 " + file + " 失败: " + error.localizedDescription);
        return;
    }
    QZLOG("✅ 删除新建文件模版 " + file + " 成功");
}

bool isValidTemplateName(const std::string& name) { return NSString::isPlainFileName(name); }

// Takes the new name without its suffix and keeps the model's suffix. The model itself is const
// here, so it still has the old name afterwards.
bool renameNewFileTemplate(const NewFileModel& model, const std::string& name)
{
    auto folder = templatesFolder();
    if (!folder)
        return false;
    std::string sought = model.templateFileName();
    // Name "Note" with suffix "md" gives "Note.md"; an empty suffix gives "Note" without a
    // trailing dot.
    std::string renamed = model.suffix().empty() ? name : name + "." + model.suffix();
    std::string change = model.name() + "." + model.suffix() + " -> " + renamed;
    auto manager = NSFileManager::defaultManager();
    NSError error;
    // A new name that would leave the folder is refused; the move itself refuses an existing item.
    if (!isValidTemplateName(name)) {
        error = NSError::posix(EINVAL, renamed);
        QZLOG("❌ 重命名新建文件模版 " + change + " 失败: " + error.localizedDescription);
        return false;
    }
    auto names = manager->contentsOfDirectoryAtPath(*folder, &error);
    if (!names) {
        QZLOG("❌ 重命名新建文件模版 " + change + " 失败: " + error.localizedDescription);
        return false;
    }
    if (std::find(names->begin(), names->end(), sought) == names->end()) {
        // No template file means nothing to move, and this counts as success; false is kept for a
        // refused name, a missing folder and file-system errors.
        QZLOG("❌ 重命名新建文件模版 " + change + " : 没有找到模版文件");
        return true;
    }
    if (!manager->moveItemAtPath(*folder + sought, *folder + renamed, &error)) {
        QZLOG("❌ 重命名新建文件模版 " + change + " 失败: " + error.localizedDescription);
        return false;
    }
    QZLOG("✅ 重命名新建文件模版 " + change + " 成功");
    return true;
}

// Copies the source under a temporary name in the templates folder and then renames it into place,
// so an existing template is replaced only once the copy is complete. The error text is written
// only when the result is false.
bool addNewFileTemplate(const std::string& source, const std::string& fileName, std::string& error)
{
    auto folder = templatesFolder();
    if (!folder) {
        error = "no templates folder";
        return false;
    }
    if (!isValidTemplateName(fileName)) {
        error = NSError::posix(EINVAL, fileName).localizedDescription;
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code code;
    // The result code is not examined here; if the folder could not be made, the copy below fails
    // and reports the error.
    fs::create_directories(*folder, code);
    std::string destination = *folder + fileName;
    // The source may already be the stored template itself, and then there is nothing to copy.
    if (fs::exists(destination, code) && fs::equivalent(source, destination, code))
        return true;
    auto manager = NSFileManager::defaultManager();
    // The empty string forces the first pass, which tries a name ending in "-0"; while a name is
    // taken, the number goes up. The process identifier keeps two processes from choosing the same
    // one.
    std::string partial;
    for (unsigned attempt = 0; partial.empty() || manager->fileExistsAtPath(partial); ++attempt)
        partial = *folder + ".template-copy-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    NSError copyError;
    if (!manager->copyItemAtPath(source, partial, &copyError)) {
        // A failed copy can leave part of its data behind, so the temporary item is removed before
        // reporting.
        manager->removeItemAtPath(partial);
        error = copyError.localizedDescription;
        return false;
    }
    // Both names are in one folder, so this is a rename and not a second copy, and it replaces an
    // existing destination file.
    fs::rename(partial, destination, code);
    if (code) {
        manager->removeItemAtPath(partial);
        error = NSError::posix(code.value(), destination).localizedDescription;
        return false;
    }
    return true;
}

// Flips window-list bounds, measured down from the top left of the primary screen, into screen
// coordinates measured up from its bottom left. The primary screen is the one whose origin is (0,
// 0); without one the result is CGRectZero.
CGRect convertWindowBoundsToScreen(const CGRect& bounds)
{
    for (auto& screen : NSScreen::screens()) {
        if (ScreenFrame::x(*screen) != 0 || ScreenFrame::y(*screen) != 0)
            continue;
        // On a screen 900 high, a window at y 100 with height 200 gets y 900 - 100 - 200 = 600.
        auto height = ScreenFrame::height(*screen);
        return CGRectMake(
            bounds.origin.x, height - bounds.origin.y - bounds.size.height, bounds.size.width, bounds.size.height);
    }
    return CGRectZero;
}

// Walks the on-screen windows from front to back and lets the first normal or desktop window under
// the mouse decide. A Finder window or the desktop gives a hit; another application's window in
// front gives none, even with a Finder window behind it.
std::optional<FinderWindowHit> finderWindowAtMouseLocation()
{
    // An event made without a source carries the current mouse position.
    auto event = CGEventCreate(nullptr);
    if (!event)
        return std::nullopt;
    auto mouse = ConvertToBottomLeftCoordinateSystem(CGEventGetLocation(event));

    auto finders = NSRunningApplication::runningApplicationsWithBundleIdentifier("com.apple.finder");
    if (finders.empty() || !finders.front())
        return std::nullopt;
    std::int64_t finder = finders.front()->processIdentifier();

    auto windows = CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, kCGNullWindowID);
    const std::int64_t desktopLayer = std::int64_t(CGWindowLevelForKey(kCGDesktopWindowLevelKey)) - 1;
    // Position among the Finder's windows, counted from 1: with two counted Finder windows in
    // front that the mouse is not over, the third is reported as 3.
    std::int64_t windowIndex = 1;
    for (auto& window : windows) {
        if (!window.isDictionary())
            return std::nullopt;
        auto integer = [&](const std::string& key) -> std::optional<std::int64_t> {
            auto* value = window.find(key);
            return value && value->isNumber() ? value->toInt64() : std::nullopt;
        };
        // Windows on other layers, such as menus and floating panels, are passed over, so they
        // neither block the search nor count.
        auto layer = integer(kCGWindowLayer);
        if (!layer || (*layer != 0 && *layer != desktopLayer))
            continue;
        auto owner = integer(kCGWindowOwnerPID);
        auto number = integer(kCGWindowNumber);
        auto* bounds = window.find(kCGWindowBounds);
        if (!owner || !number || !bounds || !bounds->isDictionary())
            continue;
        // Bounds that cannot be read become an empty rectangle, which contains no point, so such a
        // window is never a hit.
        CGRect rect = CGRectZero;
        if (!CGRectMakeWithDictionaryRepresentation(*bounds, &rect))
            rect = CGRectZero;
        rect = convertWindowBoundsToScreen(rect);
        if (CGRectContainsPoint(rect, mouse)) {
            // A desktop hit reports the window's actual owner without comparing it with the
            // Finder's process, unlike the normal windows below.
            if (*layer == desktopLayer)
                return FinderWindowHit { *owner, *number, windowIndex, true };
            if (*owner == finder)
                return FinderWindowHit { finder, *number, windowIndex, false };
            return std::nullopt;
        }
        // Only windows that were not hit get here, so the index counts just the Finder windows in
        // front of the one found. Desktop windows and those with another store type do not advance
        // it.
        if (*layer == 0 && *owner == finder && integer(kCGWindowStoreType) == 1)
            ++windowIndex;
    }
    return std::nullopt;
}
