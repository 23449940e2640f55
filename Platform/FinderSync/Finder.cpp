/*
 * Keeps a front-to-back list of folder windows, each with its own selection, and passes menu,
 * click and toolbar requests about them to a plug-in process. start must come first: it joins the
 * session, hooks up the listeners and launches the plug-in, after which session events and direct
 * calls change the same window list. The plug-in names the folders it monitors, and a menu is
 * asked for only inside one of them. Those folders and their generation counter sit behind a mutex
 * because the plug-in line's reader thread writes them; the window list has no lock.
 */
#include "Finder.h"

#include "FIFinderSyncController.h"
#include "NSPasteboard.h"
#include "NSServices.h"
#include "NSString.h"

#include "CGEvent.h"
#include "Clock.h"
#include "FinderFileCommands.h"
#include "FinderMetadata.h"
#include "NSDistributedNotificationCenter.h"
#include "NSFileManager.h"
#include "NSNotification.h"
#include "NSPasteboard.h"
#include "NSRunLoop.h"
#include "NSTouch.h"
#include "NSURL.h"
#include "NSWorkspace.h"
#include "PropertyList.h"
#include "Session.h"
#include "SystemLog.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Null stands for a missing key. The pointer leads into the dictionary itself, so it must not
// outlive the dictionary or a change to that entry.
const Value* find(const Dictionary& dictionary, const char* key)
{
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

// Works on the text alone: "/a/b/../c/" becomes "/a/c", and symbolic links are not resolved.
// Windows, selections and monitored folders all hold paths in this form, which is what lets them
// be compared as plain strings.
std::string normalized(const std::string& path)
{
    auto result = fs::path(path).lexically_normal().string();
    // The size test keeps the root folder as "/" instead of shortening it to nothing.
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

bool isInside(const std::string& path, const std::string& folder)
{
    // The root already ends in a slash, so the general test below would look for a second one and
    // reject "/a".
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    // The character after the prefix must be a slash: "/a/bc" starts with "/a/b" but is not inside
    // it, while "/a/b/c" is. The size test comes first so that this character exists.
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// These names are reported as the "command" of each outcome that keys() returns.
const char* commandName(FinderKeyCommand command)
{
    switch (command) {
    case FinderKeyCommand::copy:
        return "copy";
    case FinderKeyCommand::copyPaths:
        return "copyPaths";
    case FinderKeyCommand::paste:
        return "paste";
    case FinderKeyCommand::move:
        return "move";
    }
    // The switch has no default, so a compiler can warn when a new command lacks a name; a value
    // outside the enumeration ends up here.
    return "unknown";
}

Array strings(const std::vector<std::string>& list) { return Array(list.begin(), list.end()); }

double milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

} // namespace

Finder::Finder() = default;

Finder::~Finder()
{
    // The callbacks capture this, so the listeners and the observer go before anything they would
    // touch is torn down.
    m_listeners.clear();
    if (m_revealObserver)
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(m_revealObserver.get());
    // The plug-in's callbacks use the folder mutex and condition variable, so it is dropped while
    // those members still exist.
    m_plugin.reset();
    for (auto& window : m_windows)
        Session::request("windowClose", { { "number", Value(window.number) } });
}

// Looks through the bundle's .appex folders and gives the path of the first one whose executable
// exists, or nothing. A missing PlugIns folder sets the error code and yields no entries, so it
// ends in the same empty answer.
std::optional<std::string> Finder::pluginOfApplication(const std::string& bundlePath)
{
    std::error_code error;
    std::vector<fs::path> extensions;
    for (auto& entry : fs::directory_iterator(fs::path(bundlePath) / "Contents/PlugIns", error)) {
        if (entry.path().extension() == ".appex" && entry.is_directory(error))
            extensions.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the same extension win each time when a bundle
    // carries several.
    std::sort(extensions.begin(), extensions.end());
    for (auto& extension : extensions) {
        // The bundle's own name is the fallback: Menu.appex is expected to hold "Menu" unless its
        // Info.plist names another executable. A plist that is absent, empty or cannot be decoded
        // leaves the fallback in place.
        std::string executable = extension.stem().string();
        std::ifstream in(extension / "Contents/Info.plist", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto info = bytes.empty() ? std::nullopt : PropertyList::decode(bytes)) {
            if (auto* name = info->find("CFBundleExecutable"); name && name->string())
                executable = *name->string();
        }
        // A file name inside Contents/MacOS, never a path elsewhere.
        if (!NSString::isPlainFileName(executable))
            continue;
        auto path = extension / "Contents/MacOS" / executable;
        if (fs::is_regular_file(path, error))
            return path.string();
    }
    return std::nullopt;
}

// Fails only when the session cannot be joined. A plug-in that does not start still gives true,
// with the reason kept in m_pluginError for menu() and status() to report. The error pointer may
// be null.
bool Finder::start(const Options& options, std::string* error)
{
    if (!Session::registerRunningApplication(kBundleIdentifier, "Finder", {})) {
        if (error)
            *error = "the session service cannot be reached";
        return false;
    }
    // Each listener's handle is kept in m_listeners, which the destructor clears to end the
    // callbacks.
    m_listeners.push_back(Session::addListener("openURL", [this](const Dictionary& payload) {
        if (auto* url = find(payload, "url"); url && url->string())
            openURL(*url->string());
    }));
    m_listeners.push_back(Session::addListener("event", [this](const Dictionary& payload) { keyEvent(payload); }));
    m_listeners.push_back(
        Session::addListener("sessionReconnected", [this](const Dictionary&) { republishWindows(); }));
    // The plug-in re-reads its folders itself on mount and unmount; the Finder asks it again.
    for (auto* name : { "volumeMounted", "volumeUnmounted" })
        m_listeners.push_back(Session::addListener(name, [this](const Dictionary&) { refreshFolders(); }));
    m_listeners.push_back(Session::addListener(
        "pluginElectionChanged", [this](const Dictionary& payload) { pluginElectionChanged(payload); }));
    m_revealObserver = NSDistributedNotificationCenter::defaultCenter()->addObserverForName(
        NSWorkspaceFileViewerSelectNotification, nullptr, nullptr, [this](const std::shared_ptr<NSNotification>& note) {
            // Both a notification without user info and one without the "URLs" key come out as
            // null here and are ignored.
            auto* urls = note->userInfo() ? note->userInfo()->count("URLs") ? &note->userInfo()->at("URLs") : nullptr
                                          : nullptr;
            if (urls && urls->array())
                revealURLs(*urls->array());
        });
    m_options = options;
    startPlugin(options);
    return true;
}

// True only when a new process was started and is connected. False covers both a plug-in that
// needed no restart and one that could not be started, so callers still check the connection
// afterwards.
bool Finder::restartPluginIfEnded()
{
    // An empty executable means no plug-in has been found so far, so there is nothing to start
    // again. A plug-in that was switched off does get past this test, and startPlugin then checks
    // its election anew.
    if (m_pluginExecutable.empty() || (m_plugin && m_plugin->isConnected()))
        return false;
    if (m_plugin) {
        auto ended = m_plugin->howItEnded();
        NSLog("finder: the plug-in " + m_pluginExecutable + (ended.empty() ? " closed its line" : " " + ended)
            + "; starting it again");
    }
    // The old process is gone (reaped) before the new one starts.
    m_plugin.reset();
    m_pluginError.clear();
    startPlugin(m_options);
    return m_plugin && m_plugin->isConnected();
}

// Picks the executable in a fixed order: the path given in the options, else the plug-in of the
// given application, else the first application of the session that carries one. Each failure
// leaves its reason in m_pluginError and returns before a process is started.
void Finder::startPlugin(const Options& options)
{
    // Kept so that a later restart or a change of election can repeat the same choice.
    m_options = options;
    auto executable = options.pluginPath;
    if (executable.empty() && !options.applicationPath.empty()) {
        executable = pluginOfApplication(options.applicationPath).value_or("");
        if (executable.empty()) {
            m_pluginError = "no plug-in in " + options.applicationPath;
            return;
        }
    }
    if (executable.empty()) {
        auto applications = Session::request("applications");
        if (auto* list = applications.value.array()) {
            for (auto& application : *list) {
                auto* bundle = application.find("bundlePath");
                // An application without a bundle path is passed over like one without a plug-in,
                // and the search stops at the first match.
                if (auto found = bundle && bundle->string() ? pluginOfApplication(*bundle->string()) : std::nullopt) {
                    executable = *found;
                    break;
                }
            }
        }
        if (executable.empty()) {
            m_pluginError = "no application of the session carries a plug-in";
            return;
        }
    }
    // Remembered before the election check, so restartPluginIfEnded can try again after a plug-in
    // was refused for being switched off.
    m_pluginExecutable = executable;
    // A plug-in inside a bundle runs only while the user has it in use (pluginkit -e use).
    auto bundle = fs::path(executable).parent_path().parent_path().parent_path();
    // The executable lies three levels below its bundle: Menu.appex/Contents/MacOS/Menu leads back
    // to Menu.appex. A bare executable has no such parent, so its identifier stays empty, the
    // election is not checked and pluginElectionChanged ignores it.
    m_pluginIdentifier.clear();
    if (bundle.extension() == ".appex") {
        m_pluginIdentifier = FIFinderSyncController::extensionIdentifier(bundle.string()).value_or("");
        if (!m_pluginIdentifier.empty() && !FIFinderSyncController::isExtensionInUse(m_pluginIdentifier)) {
            m_pluginError = "the plug-in " + m_pluginIdentifier + " is switched off (pluginkit -e use -i "
                + m_pluginIdentifier + ")";
            return;
        }
    }
    m_pluginError.clear();
    m_plugin = FinderSyncPluginProcess::start(
        executable, [this](const std::string& event, const Dictionary& payload) { pluginEvent(event, payload); },
        [this] {
            // Taken once, so a waiter cannot miss the end between its test and its wait.
            {
                std::lock_guard lock(m_foldersMutex);
            }
            // Wakes waitForFolders, whose condition also tests the connection, so a wait does not
            // run to its timeout once the plug-in has ended.
            m_foldersChanged.notify_all();
            NSRunLoop::mainRunLoop()->wakeUp();
        },
        &m_pluginError);
    // Answered once the principal object exists, so the Finder starts with the folders it chose.
    refreshFolders();
}

// Acts only on the plug-in in use. "ignore" stops it; any other election starts it if none is
// there, and leaves a present one alone.
void Finder::pluginElectionChanged(const Dictionary& payload)
{
    auto* identifier = find(payload, "identifier");
    auto* election = find(payload, "election");
    if (m_pluginIdentifier.empty() || !identifier || identifier->toString() != m_pluginIdentifier || !election)
        return;
    if (election->toString() == std::optional<std::string>("ignore")) {
        m_plugin.reset();
        m_pluginError
            = "the plug-in " + m_pluginIdentifier + " is switched off (pluginkit -e use -i " + m_pluginIdentifier + ")";
        // The folders were the choice of the plug-in that has just been dropped. With the list
        // empty isMonitored is false for every path, and the higher generation marks the change.
        std::lock_guard lock(m_foldersMutex);
        m_folders.clear();
        ++m_generation;
    } else if (!m_plugin) {
        startPlugin(m_options);
    }
}

// Runs on the plug-in line's reader thread.
void Finder::pluginEvent(const std::string& event, const Dictionary& payload)
{
    if (event == "directoryURLs")
        setFolders(payload);
}

// Reached from the reader thread through pluginEvent and from refreshFolders, so the list is built
// first and the lock is held only for the comparison and the swap. A payload without a "paths"
// array counts as an empty list.
void Finder::setFolders(const Dictionary& payload)
{
    std::vector<std::string> folders;
    if (auto* paths = find(payload, "paths"); paths && paths->array()) {
        for (auto& path : *paths->array()) {
            // Entries that are not absolute are dropped: "/a/", "b" and "/c/../d" leave "/a" and
            // "/d".
            if (auto text = path.toString(); text && !text->empty() && (*text)[0] == '/')
                folders.push_back(normalized(*text));
        }
    }
    {
        std::lock_guard lock(m_foldersMutex);
        // The same list in the same order does not raise the generation, so a refresh that brings
        // nothing new does not look like a change to waitForFolders.
        if (folders == m_folders)
            return;
        m_folders = std::move(folders);
        ++m_generation;
    }
    m_foldersChanged.notify_all();
}

void Finder::refreshFolders()
{
    // Also covers a plug-in that failed to start, since startPlugin calls this whatever the result
    // was.
    if (!m_plugin || !m_plugin->isConnected())
        return;
    auto result = m_plugin->request("directoryURLs");
    if (auto* payload = result.value.dictionary())
        setFolders(*payload);
}

// A path counts when it is a monitored folder or lies at any depth below one.
bool Finder::isMonitored(const std::string& path) const
{
    std::lock_guard lock(m_foldersMutex);
    auto target = normalized(path);
    return std::any_of(m_folders.begin(), m_folders.end(), [&](auto& folder) { return isInside(target, folder); });
}

// The first element is the front window. The pointer goes stale as soon as the list is changed,
// for instance by openFolder or mouseDown, so it is fetched anew in each method.
Finder::Window* Finder::frontWindow() { return m_windows.empty() ? nullptr : &m_windows.front(); }
const Finder::Window* Finder::frontWindow() const { return m_windows.empty() ? nullptr : &m_windows.front(); }

void Finder::activate() { Session::request("activate"); }

// One folder has at most one window here: opening it again brings its window to the front with the
// selection intact, and only a folder not yet shown gets a new window.
SessionResult Finder::openFolder(const std::string& path)
{
    std::error_code error;
    if (path.empty() || path[0] != '/')
        return SessionResult::failure("not an absolute path: " + path);
    auto folder = normalized(path);
    if (!fs::is_directory(folder, error))
        return SessionResult::failure("no such folder: " + path);
    auto existing = std::find_if(m_windows.begin(), m_windows.end(), [&](auto& w) { return w.folder == folder; });
    if (existing != m_windows.end()) {
        // Copied before the erase, which ends the iterator's validity.
        auto window = *existing;
        m_windows.erase(existing);
        Session::request("windowOrderFront", { { "number", Value(window.number) } });
        m_windows.insert(m_windows.begin(), window);
    } else {
        // Nothing is added to the list unless the session accepted the window, so each entry
        // starts with a number the session gave out.
        auto created = publishWindow(folder, m_windows.size());
        if (!created.ok())
            return created;
        m_windows.insert(m_windows.begin(), Window { *created.value.toInt64(), folder, {} });
    }
    return { Value(Dictionary { { "window", Value(m_windows.front().number) }, { "folder", Value(folder) } }), {} };
}

// Puts a window on the folder in the session's window list; its number.
SessionResult Finder::publishWindow(const std::string& folder, std::size_t index)
{
    // Each window is shifted 22 points right and down from the last, and the eleventh starts over.
    // Index 3 gives 66, so its corner is at 186, 156; index 10 gives 0 again.
    double offset = 22.0 * static_cast<double>(index % 10);
    // The root has no file name part, so its title is set by hand.
    auto name = folder == "/" ? std::string("/") : fs::path(folder).filename().string();
    auto created = Session::request("windowCreate",
        { { "name", Value(name) }, { "layer", Value(std::int64_t(0)) },
            { "bounds",
                Value(Dictionary { { "X", Value(120.0 + offset) }, { "Y", Value(90.0 + offset) },
                    { "Width", Value(920.0) }, { "Height", Value(540.0) } }) } });
    // A reply without a number is treated as a refusal, which lets callers read the value of a
    // successful result without a further test.
    auto number = created.value.toInt64();
    if (!created.ok() || !number)
        return SessionResult::failure("the window server refused the window: " + created.error);
    return { Value(*number), {} };
}

// A session started afresh knows none of the windows: they are published again, back to front.
void Finder::republishWindows()
{
    // Runs from the last entry to the first, so the front window is created last and the rear one
    // gets position 0. The numbers are replaced because later requests name windows by them; where
    // publishing fails the former number stays.
    for (std::size_t i = m_windows.size(); i-- > 0;) {
        auto created = publishWindow(m_windows[i].folder, m_windows.size() - 1 - i);
        if (created.ok())
            m_windows[i].number = *created.value.toInt64();
    }
}

SessionResult Finder::closeFrontWindow()
{
    auto* window = frontWindow();
    if (!window)
        return SessionResult::failure("no window is open");
    Session::request("windowClose", { { "number", Value(window->number) } });
    // The next window in the list, if there is one, is the front window from here on.
    m_windows.erase(m_windows.begin());
    return {};
}

// Replaces the front window's selection as a whole or not at all: the first bad item returns an
// error and the earlier selection stays. An empty list clears it.
SessionResult Finder::select(const std::vector<std::string>& items)
{
    auto* window = frontWindow();
    if (!window)
        return SessionResult::failure("no window is open");
    std::vector<std::string> selection;
    std::error_code error;
    for (auto& item : items) {
        // A bare name is taken relative to the window's folder, so "x" in "/a" becomes "/a/x".
        auto path = normalized(!item.empty() && item[0] == '/' ? item : window->folder + "/" + item);
        // The link itself is tested, not its target, so a symbolic link that points nowhere can
        // still be selected.
        if (!fs::exists(fs::symlink_status(path, error)))
            return SessionResult::failure("no such item: " + item);
        // Only direct children pass: in a window on "/a", the item "sub/x" is refused.
        if (fs::path(path).parent_path().string() != window->folder)
            return SessionResult::failure("not in the window's folder: " + item);
        // A repeated item is kept once, at its first position.
        if (std::find(selection.begin(), selection.end(), path) == selection.end())
            selection.push_back(path);
    }
    window->selection = std::move(selection);
    return { Value(Dictionary { { "selection", Value(strings(window->selection)) } }), {} };
}

SessionResult Finder::performService(const std::string& title)
{
    auto* window = frontWindow();
    if (!window)
        return SessionResult::failure("no window is open");
    if (window->selection.empty())
        return SessionResult::failure("nothing is selected");
    // A pasteboard of its own carries the paths to the service, so what the user last copied stays
    // on the general one.
    auto pasteboard = NSPasteboard::pasteboardWithUniqueName();
    std::string text;
    // One path to a line, with no newline after the last.
    for (auto& path : window->selection)
        text += (text.empty() ? "" : "\n") + path;
    pasteboard->clearContents();
    pasteboard->setString(text, NSPasteboardTypeString);
    if (!NSPerformService(title, pasteboard))
        return SessionResult::failure("no application provides the service " + title);
    return {};
}

SessionResult Finder::windowList() const
{
    Array list;
    for (auto& window : m_windows) {
        list.push_back(Value(Dictionary { { "number", Value(window.number) }, { "folder", Value(window.folder) },
            { "selection", Value(strings(window.selection)) } }));
    }
    return { Value(Dictionary { { "windows", Value(list) } }), {} };
}

SessionResult Finder::listing() const
{
    auto* window = frontWindow();
    if (!window)
        return SessionResult::failure("no window is open");
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(window->folder);
    // An unreadable folder is an error, while an empty one succeeds with no items.
    if (!names)
        return SessionResult::failure("the folder cannot be read: " + window->folder);
    Array items;
    for (auto& name : *names) {
        auto path = window->folder + "/" + name;
        items.push_back(Value(Dictionary { { "name", Value(name) },
            { "displayName", Value(NSFileManager::defaultManager()->displayNameAtPath(path)) },
            { "hidden", Value(FinderMetadata::isHidden(path).value_or(false)) },
            { "extensionHidden", Value(FinderMetadata::isExtensionHidden(path).value_or(false)) } }));
    }
    return { Value(Dictionary { { "folder", Value(window->folder) }, { "items", Value(items) } }), {} };
}

// Leaves the pointer alone when it is already over the window, otherwise posts a move to the
// window's centre. If the session does not return the window list and the pointer, or does not
// list this window, nothing is moved.
void Finder::movePointerInto(const Window& window)
{
    auto list = Session::request("windowList");
    auto pointer = Session::request("pointer");
    if (!list.value.array() || !pointer.value.dictionary())
        return;
    for (auto& entry : *list.value.array()) {
        auto* number = entry.find("kCGWindowNumber");
        auto* bounds = entry.find("kCGWindowBounds");
        if (!number || number->toInt64() != std::optional<std::int64_t>(window.number) || !bounds)
            continue;
        // A missing or non-numeric entry reads as 0.
        auto value = [](const Value* dictionary, const char* key) {
            auto* found = dictionary ? dictionary->find(key) : nullptr;
            return found ? found->toDouble().value_or(0) : 0.0;
        };
        double x = value(bounds, "X"), y = value(bounds, "Y"), width = value(bounds, "Width"),
               height = value(bounds, "Height");
        double px = value(&pointer.value, "X"), py = value(&pointer.value, "Y");
        // The right and bottom edges lie outside. With X 120 and width 920, 1039 is still in the
        // window and 1040 is not; at Y 90 and height 540 the pointer would then go to 580, 360.
        if (px >= x && px < x + width && py >= y && py < y + height)
            return;
        auto moved = CGEventCreateMouseEvent(
            nullptr, kCGEventMouseMoved, { x + width / 2, y + height / 2 }, kCGMouseButtonLeft);
        CGEventPost(kCGHIDEventTap, moved);
        return;
    }
}

Dictionary Finder::selectionArguments(const Window& window) const
{
    Dictionary arguments { { "target", Value(window.folder) } };
    // An empty selection is left out of the arguments altogether, not sent as an empty array.
    if (!window.selection.empty())
        arguments["selection"] = Value(strings(window.selection));
    return arguments;
}

// Settles what the menu is about, remembers that for a later click, and asks the plug-in only if
// the place is monitored. An ended plug-in is started again first, so the menu and the folder
// check use the new process.
SessionResult Finder::menu(FIMenuKind kind, const std::optional<std::string>& sidebarItem)
{
    restartPluginIfEnded();
    auto* window = frontWindow();
    if (!window)
        return SessionResult::failure("no window is open");
    auto arguments = selectionArguments(*window);
    auto place = window->folder;
    if (kind == FIMenuKind::contextualMenuForSidebar) {
        // A sidebar item must be an absolute path; when none is given, the window's folder stands
        // in for it.
        if (sidebarItem && (sidebarItem->empty() || (*sidebarItem)[0] != '/'))
            return SessionResult::failure("not an absolute path: " + *sidebarItem);
        place = normalized(sidebarItem.value_or(window->folder));
    }
    // A sidebar menu is about its item and a background menu about the window's folder, whatever is selected.
    bool aboutPlace = kind == FIMenuKind::contextualMenuForSidebar || kind == FIMenuKind::contextualMenuForContainer;
    if (aboutPlace)
        arguments = { { "target", Value(place) }, { "selection", Value(Array { Value(place) }) } };
    // A click on such a menu is still about that place; other clicks see the window's selection of the moment.
    m_placeArguments = aboutPlace ? std::optional<Dictionary>(arguments) : std::nullopt;
    // Added after the place was stored, so the arguments of a later click carry no kind.
    arguments["kind"] = Value(static_cast<std::int64_t>(kind));
    // A right-click on the window's background: the pointer is on the window, and the plug-in sees where.
    if (kind == FIMenuKind::contextualMenuForContainer) {
        movePointerInto(*window);
        if (auto pointer = Session::request("pointer"); pointer.ok())
            arguments["pointer"] = pointer.value;
    }
    if (!m_plugin)
        return SessionResult::failure("no plug-in: " + m_pluginError);
    // An unmonitored place is a successful answer with an empty menu and "monitored" false. The
    // plug-in is not asked and the Finder is not made active.
    if (!isMonitored(place))
        return { Value(Dictionary { { "menu", Value() }, { "monitored", Value(false) } }), {} };
    // A right-click in a window, or a click on its toolbar button, makes the Finder the active application.
    activate();
    if (!m_plugin->isConnected())
        return SessionResult::failure("the plug-in is not running");
    // Stored before the request, so click() can ask a restarted plug-in for this same menu even if
    // the process ends while answering.
    m_lastMenuArguments = arguments;
    auto begin = std::chrono::steady_clock::now();
    auto result = m_plugin->request("menu", arguments);
    // Covers the round trip to the plug-in alone, not the restart or the pointer move before it.
    auto elapsed = milliseconds(std::chrono::steady_clock::now() - begin);
    auto* reply = result.value.dictionary();
    if (!result.ok() || !reply || !find(*reply, "menu"))
        return SessionResult::failure("the plug-in gave no menu: " + (result.ok() ? "malformed reply" : result.error));
    return { Value(Dictionary { { "menu", *find(*reply, "menu") }, { "monitored", Value(true) },
                 { "elapsedMilliseconds", Value(elapsed) } }),
        {} };
}

// Sends the chosen titles together with what the click is about: the place stored by the last
// sidebar or background menu, else the front window's present selection, else nothing more when no
// window is open.
SessionResult Finder::click(const std::vector<std::string>& titles)
{
    auto* window = frontWindow();
    if (titles.empty())
        return SessionResult::failure("no item to click");
    // A plug-in started again knows no menu yet: it is asked for the one that was shown.
    if (restartPluginIfEnded() && m_lastMenuArguments) {
        // The reply's menu is not needed; the request is made so that the new process has built
        // the menu the titles refer to.
        auto menu = m_plugin->request("menu", *m_lastMenuArguments);
        if (!menu.ok())
            return SessionResult::failure("the plug-in gave no menu: " + menu.error);
    }
    if (!m_plugin || !m_plugin->isConnected())
        return SessionResult::failure("the plug-in is not running");
    Dictionary arguments = m_placeArguments ? *m_placeArguments : window ? selectionArguments(*window) : Dictionary {};
    arguments["titles"] = Value(strings(titles));
    auto result = m_plugin->request("click", arguments);
    if (!result.ok())
        return SessionResult::failure("the click was refused: " + result.error);
    return result;
}

SessionResult Finder::toolbar()
{
    restartPluginIfEnded();
    if (!m_plugin || !m_plugin->isConnected())
        return SessionResult::failure("the plug-in is not running");
    auto result = m_plugin->request("toolbar");
    if (!result.ok() || !result.value.dictionary())
        return SessionResult::failure("the plug-in gave no toolbar item: " + result.error);
    return result;
}

SessionResult Finder::monitoredFolders() const
{
    // Folders and generation are read under one lock, so the number belongs to exactly this list.
    std::lock_guard lock(m_foldersMutex);
    return { Value(Dictionary { { "paths", Value(strings(m_folders)) }, { "generation", Value(m_generation) } }), {} };
}

// Returns at once if the generation is already past the given one: after 3, a present value of 4
// does not wait. It also ends when there is no connected plug-in, and that still counts as
// success, so the caller has to compare the generation in the reply.
SessionResult Finder::waitForFolders(std::int64_t afterGeneration, double timeout)
{
    {
        std::unique_lock lock(m_foldersMutex);
        if (!m_foldersChanged.wait_for(lock, std::chrono::duration<double>(timeout),
                [&] { return m_generation > afterGeneration || !(m_plugin && m_plugin->isConnected()); }))
            return SessionResult::failure("the monitored folders did not change");
    }
    // monitoredFolders takes the same mutex itself, so the block above has to release it first.
    return monitoredFolders();
}

void Finder::processPending()
{
    auto runLoop = NSRunLoop::mainRunLoop();
    // A date in the past makes each turn handle what is ready without waiting, and the loop ends
    // when a turn reports nothing more to do. The limit of 1000 stops it if handlers keep queuing
    // new work.
    for (int i = 0; i < 1000 && runLoop->runMode(NSDefaultRunLoopMode, Date { 0 }); ++i) { }
}

// Settles the session's line first, then the plug-in's, and last runs the work both have left on
// the main run loop.
SessionResult Finder::waitIdle()
{
    // A reply comes after every message sent before it, and session events reach the main queue in order.
    Session::request("ping");
    if (m_plugin && m_plugin->isConnected())
        m_plugin->request("ping");
    processPending();
    return {};
}

// Runs the main loop until enough key-downs have arrived or the time is up, then hands over the
// outcomes gathered since the last call.
SessionResult Finder::keys(std::size_t atLeast, double timeout)
{
    processPending();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    auto runLoop = NSRunLoop::mainRunLoop();
    // Key events are delivered by the run loop, so it has to keep turning here; slices of 0.05
    // seconds let the count and the deadline be tested in between.
    while (m_keyDowns < atLeast && std::chrono::steady_clock::now() < deadline)
        runLoop->runMode(NSDefaultRunLoopMode, Clock::current()->dateForTime(Clock::current()->now() + 0.05));
    Array outcomes;
    for (auto& outcome : m_keyOutcomes) {
        outcomes.push_back(Value(Dictionary { { "command", Value(outcome.command) },
            { "created", Value(strings(outcome.created)) }, { "errors", Value(strings(outcome.errors)) } }));
    }
    auto received = m_keyDowns;
    // Both are reset before the count is judged, so the next call starts from zero after a failure
    // too. With one key-down where two were wanted, the error reads "received 1 of 2 key-downs".
    m_keyOutcomes.clear();
    m_keyDowns = 0;
    if (received < atLeast)
        return SessionResult::failure(
            "received " + std::to_string(received) + " of " + std::to_string(atLeast) + " key-downs");
    return { Value(Dictionary { { "keyDowns", Value(std::int64_t(received)) }, { "outcomes", Value(outcomes) } }), {} };
}

void Finder::keyEvent(const Dictionary& payload)
{
    auto* form = find(payload, "event");
    if (!form || !form->dictionary())
        return;
    CGEvent event(*form->dictionary());
    if (event.type == kCGEventLeftMouseDown || event.type == kCGEventRightMouseDown
        || event.type == kCGEventOtherMouseDown) {
        // Any button is recorded for clicks(), but only the left one goes on to raise a window.
        m_clicks.push_back(
            Value(Dictionary { { "button", Value(event.button) }, { "flags", Value(std::uint64_t(event.flags)) } }));
        if (event.type == kCGEventLeftMouseDown)
            mouseDown(payload);
        return;
    }
    if (event.type != kCGEventKeyDown)
        return;
    // Counted before the command is looked up, so a key that means nothing here still satisfies
    // keys() while adding no outcome.
    ++m_keyDowns;
    auto command = finderKeyCommand(static_cast<std::uint16_t>(event.keyCode), event.flags);
    if (!command)
        return;
    KeyOutcome outcome { commandName(*command), {}, {} };
    auto* front = frontWindow();
    bool copying = *command == FinderKeyCommand::copy || *command == FinderKeyCommand::copyPaths;
    if (front && copying && front->selection.empty()) {
        // Nothing selected: copying beeps, copying as a path name gives the window's own folder.
        if (*command == FinderKeyCommand::copy) {
            auto volume = Session::request("alertVolume").value.toDouble().value_or(0);
            Session::request("beep");
            outcome.errors.push_back(fmt::format("nothing selected: beep at volume {}", volume));
        } else {
            auto pasteboard = NSPasteboard::generalPasteboard();
            pasteboard->clearContents();
            pasteboard->setString(front->folder);
        }
        m_keyOutcomes.push_back(std::move(outcome));
        return;
    }
    if (auto* window = front) {
        auto result
            = performFinderKeyCommand(*command, window->folder, window->selection, *NSPasteboard::generalPasteboard());
        outcome.created = std::move(result.createdPaths);
        outcome.errors = std::move(result.errors);
    } else {
        outcome.errors.push_back("no window is open");
    }
    m_keyOutcomes.push_back(std::move(outcome));
}

// Posts a press and a release at the pointer, after making sure the pointer is over the front
// window.
SessionResult Finder::mouseClick(std::int64_t button, std::uint64_t flags)
{
    auto* window = frontWindow();
    if (!window)
        return SessionResult::failure("no window is open");
    movePointerInto(*window);
    // An event created without a source carries the present pointer position.
    auto location = CGEventGetLocation(CGEventCreate(nullptr));
    CGEventType down = button == 0 ? kCGEventLeftMouseDown
        : button == 1              ? kCGEventRightMouseDown
                                   : kCGEventOtherMouseDown;
    CGEventType up = button == 0 ? kCGEventLeftMouseUp : button == 1 ? kCGEventRightMouseUp : kCGEventOtherMouseUp;
    for (auto type : { down, up }) {
        // The button type is capped at 2 and the true number goes into the event's field: button 4
        // is sent as an "other" press with type 2 and number 4.
        auto event = CGEventCreateMouseEvent(
            nullptr, type, location, static_cast<CGMouseButton>(std::min<std::int64_t>(button, 2)));
        CGEventSetIntegerValueField(event, kCGMouseEventButtonNumber, button);
        CGEventSetFlags(event, flags);
        CGEventPost(kCGSessionEventTap, event);
    }
    return {};
}

// Posts the whole gesture at once; the duration exists only in the timestamps. Starting at 10 with
// 0.1 seconds, the touches begin at 10 and end at 10.1, with the optional pressure event at 10.05.
SessionResult Finder::threeFingerTap(double duration, bool pressure)
{
    auto* window = frontWindow();
    if (!window)
        return SessionResult::failure("no window is open");
    movePointerInto(*window);
    auto start = Clock::current()->now();
    auto gesture = [&](std::uint32_t phase, double at, bool isPressure) {
        auto event = CGEventCreate(nullptr);
        event->type = kCGEventGesture;
        event->timestamp = at;
        event->pressure = isPressure;
        if (!isPressure) {
            // Three fingers side by side at 0.3, 0.5 and 0.7, numbered 1 to 3 in both phases so
            // that the end matches the beginning. The pressure event carries no touches.
            for (int finger = 0; finger < 3; ++finger)
                event->touches.push_back({ finger + 1, 0.3 + 0.2 * finger, 0.5, phase });
        }
        CGEventPost(kCGSessionEventTap, event);
    };
    gesture(NSTouchPhaseBegan, start, false);
    if (pressure)
        gesture(0, start + duration / 2, true);
    gesture(NSTouchPhaseEnded, start + duration, false);
    return {};
}

SessionResult Finder::clicks()
{
    processPending();
    // Taking the list also empties it, so each click is reported once.
    auto list = std::exchange(m_clicks, {});
    return { Value(Dictionary { { "clicks", Value(list) } }), {} };
}

SessionResult Finder::alertVolume() const { return Session::request("alertVolume"); }

// A click on one of the Finder's windows brings it to the front and makes the Finder the active application.
void Finder::mouseDown(const Dictionary& payload)
{
    auto* number = find(payload, "windowNumber");
    auto clicked = number ? number->toInt64() : std::nullopt;
    // A payload without a window number leaves the optional empty, which equals no window's
    // number, so the click is passed over.
    auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](auto& w) { return clicked == w.number; });
    if (found == m_windows.end())
        return;
    auto window = *found;
    m_windows.erase(found);
    Session::request("windowOrderFront", { { "number", Value(window.number) } });
    m_windows.insert(m_windows.begin(), window);
    activate();
}

// A folder is opened itself; for any other existing item its parent folder is opened and the item
// selected there. URLs that are not file URLs and paths that do not exist are ignored, without
// making the Finder active.
void Finder::openURL(const std::string& text)
{
    auto url = NSURL::URLWithString(text);
    if (!url || !url->isFileURL())
        return;
    std::error_code error;
    auto path = normalized(url->path());
    if (fs::is_directory(path, error)) {
        openFolder(path);
    } else if (fs::exists(path, error)) {
        // openFolder puts the parent's window in front, and select works on the front window, so
        // this order matters.
        openFolder(fs::path(path).parent_path().string());
        select({ path });
    } else {
        return;
    }
    activate();
}

// The first file URL decides which folder is shown, and items from elsewhere are left out: "/a/x",
// "/b/y" and "/a/z" open "/a" with x and z selected.
void Finder::revealURLs(const Array& urls)
{
    std::vector<std::string> paths;
    for (auto& value : urls) {
        auto url = value.string() ? NSURL::URLWithString(*value.string()) : nullptr;
        if (url && url->isFileURL())
            paths.push_back(normalized(url->path()));
    }
    if (paths.empty())
        return;
    auto folder = fs::path(paths.front()).parent_path().string();
    if (!openFolder(folder).ok())
        return;
    std::vector<std::string> inFolder;
    for (auto& path : paths) {
        if (fs::path(path).parent_path().string() == folder)
            inFolder.push_back(path);
    }
    // If one of these items no longer exists, select refuses them all and the window keeps the
    // selection it had; the folder is still shown.
    select(inFolder);
    activate();
}

// Without a plug-in the path is empty, running is false and the pid is 0. The "pluginError" key is
// present only when there is a reason to report.
SessionResult Finder::status() const
{
    Dictionary result { { "plugin", Value(m_plugin ? m_plugin->executable() : std::string()) },
        { "pluginRunning", Value(m_plugin && m_plugin->isConnected()) },
        { "pluginPid", Value(std::int64_t(m_plugin ? m_plugin->pid() : 0)) } };
    if (!m_pluginError.empty())
        result["pluginError"] = Value(m_pluginError);
    return { Value(result), {} };
}
