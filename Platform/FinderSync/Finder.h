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
    // The plug-in's menu for the front window ("menu": null outside the monitored folders); a sidebar menu is
    // for `sidebarItem`, by default the window's folder.
    SessionResult menu(FIMenuKind, const std::optional<std::string>& sidebarItem = std::nullopt);
    SessionResult click(const std::vector<std::string>& titles);
    SessionResult toolbar();
    // { "paths", "generation" }; the generation grows with every change the plug-in reports.
    SessionResult monitoredFolders() const;
    SessionResult waitForFolders(std::int64_t afterGeneration, double timeout);
    // The outcomes of the key-downs handled since the last call, after waiting (running the main loop) until
    // at least `atLeast` of them were received.
    SessionResult keys(std::size_t atLeast, double timeout);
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
    void startPlugin(const Options&);
    // The plug-in was switched on or off with pluginkit: it is loaded or dropped, as a Finder restart does.
    void pluginElectionChanged(const Dictionary& payload);
    void pluginEvent(const std::string& event, const Dictionary& payload);
    void setFolders(const Dictionary& payload);
    void refreshFolders();
    void openURL(const std::string& url);
    void revealURLs(const Array& urls);
    void keyEvent(const Dictionary& payload);
    void activate();
    Dictionary selectionArguments(const Window&) const;

    std::vector<Window> m_windows; // front to back
    std::unique_ptr<FinderSyncPluginProcess> m_plugin;
    std::string m_pluginError;
    Options m_options;
    std::string m_pluginIdentifier;
    std::vector<std::shared_ptr<void>> m_listeners;
    NSObjectRef m_revealObserver;
    std::optional<Dictionary> m_sidebarArguments;
    std::vector<KeyOutcome> m_keyOutcomes;
    std::size_t m_keyDowns { 0 };

    mutable std::mutex m_foldersMutex;
    std::condition_variable m_foldersChanged;
    std::vector<std::string> m_folders;
    std::int64_t m_generation { 0 };
};
