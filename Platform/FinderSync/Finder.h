#pragma once

#include "FIFinderSync.h"
#include "FinderSyncPluginProcess.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The Finder stand-in: the session's file viewer ("com.apple.finder"). It keeps folder windows with
// selections, published in the session's window list; hosts one Finder Sync plug-in as its own process and
// asks it for the menu of a window only inside the plug-in's monitored folders; clicks items of the last
// menu; and carries out the key commands (copy, copy paths, paste, move) that reach it as the frontmost
// application. Lives on the main thread: session events are handled when the main run loop runs.
class Finder {
public:
    static constexpr const char* kBundleIdentifier = "com.apple.finder";

    struct Options {
        std::string applicationPath; // the bundle whose plug-in to host; empty: the first in the registry
        std::string pluginPath; // the plug-in executable itself, instead of a bundle's
    };
    struct Window {
        std::int64_t number { 0 };
        std::string folder;
        std::vector<std::string> selection;
    };

    Finder();
    ~Finder();
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    // Joins the session as the Finder and starts the plug-in. False (message set) when the session cannot be
    // reached; a missing or failing plug-in is only reported in `pluginError`, the Finder works without one.
    bool start(const Options&, std::string* error);
    const std::string& pluginError() const { return m_pluginError; }

    // The plug-in executable of an application bundle: Contents/PlugIns/*.appex/Contents/MacOS/<executable>.
    static std::optional<std::string> pluginOfApplication(const std::string& bundlePath);

    // Every operation answers as a session request does: a value or an error text.
    SessionResult openFolder(const std::string& path);
    SessionResult closeFrontWindow();
    SessionResult select(const std::vector<std::string>& items);
    SessionResult windowList() const;
    // The front window's items as the Finder shows them: { "items": [{ "name", "displayName", "hidden",
    // "extensionHidden" }] } in name order, hidden items included and marked.
    SessionResult listing() const;
    // The plug-in's menu for the front window ("menu": null outside the monitored folders); a sidebar menu is
    // for `sidebarItem`, by default the window's folder.
    SessionResult menu(FIMenuKind, const std::optional<std::string>& sidebarItem = std::nullopt);
    SessionResult click(const std::vector<std::string>& titles);
    SessionResult toolbar();
    // Runs a service on the front window's selection: its paths, one a line, as text.
    SessionResult performService(const std::string& title);
    // { "paths", "generation" }; the generation grows with every change the plug-in reports.
    SessionResult monitoredFolders() const;
    SessionResult waitForFolders(std::int64_t afterGeneration, double timeout);
    // The outcomes of the key-downs handled since the last call, after waiting (running the main loop) until
    // at least `atLeast` of them were received.
    SessionResult keys(std::size_t atLeast, double timeout);
    // A press of the mouse button (0 left, 1 right, 2 middle, ...) with the modifier flags at the pointer,
    // which is first put inside the front window, sent through the session's event taps as a user's click
    // is; the Finder sees it only when no tap swallows it.
    SessionResult mouseClick(std::int64_t button, std::uint64_t flags);
    // A tap of three fingers on the trackpad: their touches begin together and end `duration` seconds
    // later, 0.01 apart; with `pressure` a force-click pressure event comes in between.
    SessionResult threeFingerTap(double duration, bool pressure);
    // The mouse-downs that reached the Finder since the last call: { "clicks": [{ "button", "flags" }] }.
    SessionResult clicks();
    // The session's alert volume.
    SessionResult alertVolume() const;
    // Lets what the session and the plug-in sent so far arrive and be handled.
    SessionResult waitIdle();
    SessionResult status() const;

    // Runs what is already queued on the main run loop.
    static void processPending();
    bool isMonitored(const std::string& path) const;

private:
    struct KeyOutcome {
        std::string command;
        std::vector<std::string> created;
        std::vector<std::string> errors;
    };

    Window* frontWindow();
    const Window* frontWindow() const;
    void startPlugin(const Options&);
    SessionResult publishWindow(const std::string& folder, std::size_t index);
    void republishWindows();
    // Starts the plug-in again when it ended since the last request, as the platform does; true when it was.
    bool restartPluginIfEnded();
    // The plug-in was switched on or off with pluginkit: it is loaded or dropped, as a Finder restart does.
    void pluginElectionChanged(const Dictionary& payload);
    void pluginEvent(const std::string& event, const Dictionary& payload);
    void setFolders(const Dictionary& payload);
    void refreshFolders();
    void openURL(const std::string& url);
    void revealURLs(const Array& urls);
    void keyEvent(const Dictionary& payload);
    void activate();
    void mouseDown(const Dictionary& payload);
    // Puts the pointer inside the window unless it is already there, as a user's right-click would.
    void movePointerInto(const Window&);
    Dictionary selectionArguments(const Window&) const;

    std::vector<Window> m_windows; // front to back
    Options m_options;
    std::unique_ptr<FinderSyncPluginProcess> m_plugin;
    std::string m_pluginError;
    std::string m_pluginExecutable;
    std::optional<Dictionary> m_lastMenuArguments; // the last menu request, asked again after a restart
    std::string m_pluginIdentifier;
    std::vector<std::shared_ptr<void>> m_listeners;
    NSObjectRef m_revealObserver;
    std::optional<Dictionary> m_placeArguments; // the last menu's, when it was about a place
    std::vector<KeyOutcome> m_keyOutcomes;
    Array m_clicks;
    std::size_t m_keyDowns { 0 };

    mutable std::mutex m_foldersMutex;
    std::condition_variable m_foldersChanged;
    std::vector<std::string> m_folders;
    std::int64_t m_generation { 0 };
};
