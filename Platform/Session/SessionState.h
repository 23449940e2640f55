#pragma once

#include "ApplicationFolderWatch.h"
#include "SessionHotKeys.h"
#include "SessionPeer.h"
#include "SessionResult.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the session service is asked to start: a bundle's executable, with the requester's environment and
// the URLs it is launched to open.
struct LaunchRequest {
    std::string bundleIdentifier;
    std::string bundlePath;
    std::string executablePath;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    std::vector<std::string> urls;
};

// Everything the processes of one user share, as plain data and operations: the application registry,
// running applications and URL routing, distributed notifications, pasteboards, the window server
// (screens, pointer, window list with the windows' accessibility elements, event taps, synthetic events,
// global hot keys), permissions, volumes, the alert volume and the system's keyboard settings.
// Single-threaded and without I/O of its own: the transport owns the peers, calls `handle` for each
// request and `tick` when `nextDeadline` has passed; time, process liveness and launching are injected.
class SessionState {
public:
    struct Options {
        std::function<double()> now;
        std::function<bool(pid_t)> processAlive;
        // Starts a launch; the new process's id, or nullopt when it could not be started.
        std::function<std::optional<pid_t>(const LaunchRequest&)> launcher;
        // Stops a launched process that is not needed after all (another instance came back first).
        std::function<void(pid_t)> terminate;
    };

    // How long an event tap may take to answer before it is disabled.
    static constexpr double kTapTimeout = 1.0;
    // The distributed notification the system posts for every beep.
    static constexpr const char* kSystemBeepNotification = "com.apple.systemBeep";
    // URLs of this scheme open System Settings, which the session stands in for: it keeps them, in order,
    // for the "settingsURLs" request, unless an application claims the scheme.
    static constexpr const char* kSystemSettingsScheme = "x-apple.systempreferences";
    // The file viewer (the Finder stand-in): file URLs that no application claims go to it while it runs.
    static constexpr const char* kFileViewerBundleIdentifier = "com.apple.finder";

    explicit SessionState(Options);

    std::uint64_t connect(SessionPeer&);
    void disconnect(std::uint64_t connection);
    SessionResult handle(std::uint64_t connection, const std::string& op, const Dictionary& arguments);

    // A child process the service started has ended.
    void processExited(pid_t);
    // Runs what is due: event taps that did not answer in time.
    void tick();
    std::optional<double> nextDeadline() const;
    bool shutdownRequested() const { return m_shutdownRequested; }

private:
    struct Application {
        std::string bundleIdentifier;
        std::string name;
        std::string version;
        std::string bundlePath;
        std::string executablePath;
        std::vector<std::string> urlSchemes;
        std::vector<std::pair<std::string, std::string>> services; // menu title, message
    };
    struct RunningApplication {
        std::uint64_t connection { 0 };
        pid_t pid { 0 };
        std::string bundleIdentifier;
        std::string name;
        std::string bundlePath;
        // As the application set it: 0 regular (in the Dock), 1 accessory, 2 prohibited.
        std::int64_t activationPolicy { 0 };
    };
    struct PendingLaunch {
        std::string bundleIdentifier;
        std::vector<std::string> urls;
        std::vector<Dictionary> services;
        bool newInstance { false };
    };
    struct Pasteboard {
        std::int64_t changeCount { 0 };
        Array items;
    };
    struct Rect {
        double x { 0 }, y { 0 }, width { 0 }, height { 0 };
        bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    };
    struct Window {
        std::int64_t number { 0 };
        std::uint64_t connection { 0 };
        pid_t pid { 0 };
        std::int64_t layer { 0 };
        Rect bounds;
        std::string name;
        // kCGWindowStoreType: what the platform's window list reports for an ordinary window unless the
        // creator says otherwise.
        std::int64_t storeType { 1 };
        // What the owner last said of the window's accessibility elements.
        Array elements;
    };
    struct Tap {
        std::int64_t identifier { 0 };
        std::uint64_t connection { 0 };
        std::uint64_t mask { 0 };
        bool listenOnly { false };
        bool enabled { true };
    };
    struct InFlightEvent {
        Dictionary event;
        std::size_t nextTap { 0 };
        std::int64_t waitingTap { 0 };
        std::uint64_t serial { 0 };
        double deadline { 0 };
    };
    using Operation = SessionResult (SessionState::*)(std::uint64_t, const Dictionary&);

    SessionPeer* peer(std::uint64_t connection) const;
    void send(std::uint64_t connection, const std::string& event, const Dictionary& payload);
    bool alive(pid_t) const;
    // The bundles of the applications folders, read again only when they changed.
    const std::vector<Application>& scanApplications();
    static std::optional<Application> readApplication(const std::filesystem::path& bundle);
    const RunningApplication* runningApplication(const std::string& bundleIdentifier);
    const RunningApplication* runningApplicationForPid(pid_t);
    void dropDeadProcesses();
    void dropRunningApplication(std::uint64_t connection);
    SessionResult launch(const Application&, const Dictionary& arguments, std::vector<std::string> urls);
    Dictionary describe(const Application&) const;
    static Rect rect(const Value*);
    std::vector<Window>::iterator window(std::uint64_t connection, const Dictionary& arguments);
    void insertWindow(Window);
    void routeEvents();
    void deliver(const Dictionary& event);

    SessionResult ping(std::uint64_t, const Dictionary&);
    SessionResult shutdown(std::uint64_t, const Dictionary&);
    SessionResult applications(std::uint64_t, const Dictionary&);
    SessionResult application(std::uint64_t, const Dictionary&);
    SessionResult applicationFolders(std::uint64_t, const Dictionary&);
    SessionResult registerRunning(std::uint64_t, const Dictionary&);
    SessionResult unregisterRunning(std::uint64_t, const Dictionary&);
    SessionResult runningApplications(std::uint64_t, const Dictionary&);
    SessionResult setActivationPolicy(std::uint64_t, const Dictionary&);
    SessionResult activate(std::uint64_t, const Dictionary&);
    SessionResult openURL(std::uint64_t, const Dictionary&);
    SessionResult launchApplication(std::uint64_t, const Dictionary&);
    SessionResult performService(std::uint64_t, const Dictionary&);
    SessionResult subscribe(std::uint64_t, const Dictionary&);
    SessionResult unsubscribe(std::uint64_t, const Dictionary&);
    SessionResult postNotification(std::uint64_t, const Dictionary&);
    SessionResult pasteboardCreate(std::uint64_t, const Dictionary&);
    SessionResult pasteboardRelease(std::uint64_t, const Dictionary&);
    SessionResult pasteboardClear(std::uint64_t, const Dictionary&);
    SessionResult pasteboardWrite(std::uint64_t, const Dictionary&);
    SessionResult pasteboardRead(std::uint64_t, const Dictionary&);
    SessionResult screens(std::uint64_t, const Dictionary&);
    SessionResult setScreens(std::uint64_t, const Dictionary&);
    SessionResult pointer(std::uint64_t, const Dictionary&);
    SessionResult windowCreate(std::uint64_t, const Dictionary&);
    SessionResult windowUpdate(std::uint64_t, const Dictionary&);
    SessionResult windowOrderFront(std::uint64_t, const Dictionary&);
    SessionResult windowClose(std::uint64_t, const Dictionary&);
    SessionResult windowList(std::uint64_t, const Dictionary&);
    SessionResult windowSetElements(std::uint64_t, const Dictionary&);
    SessionResult windowElements(std::uint64_t, const Dictionary&);
    SessionResult tapCreate(std::uint64_t, const Dictionary&);
    SessionResult tapEnable(std::uint64_t, const Dictionary&);
    SessionResult tapRemove(std::uint64_t, const Dictionary&);
    SessionResult tapReply(std::uint64_t, const Dictionary&);
    SessionResult postEvent(std::uint64_t, const Dictionary&);
    SessionResult permission(std::uint64_t, const Dictionary&);
    SessionResult setPermission(std::uint64_t, const Dictionary&);
    SessionResult settingsURLs(std::uint64_t, const Dictionary&);
    SessionResult pluginElection(std::uint64_t, const Dictionary&);
    SessionResult setPluginElection(std::uint64_t, const Dictionary&);
    SessionResult volumes(std::uint64_t, const Dictionary&);
    SessionResult mountVolume(std::uint64_t, const Dictionary&);
    SessionResult unmountVolume(std::uint64_t, const Dictionary&);
    SessionResult alertVolume(std::uint64_t, const Dictionary&);
    SessionResult setAlertVolume(std::uint64_t, const Dictionary&);
    SessionResult beep(std::uint64_t, const Dictionary&);
    SessionResult hotKeyRegister(std::uint64_t, const Dictionary&);
    SessionResult hotKeyUnregister(std::uint64_t, const Dictionary&);
    SessionResult systemSetting(std::uint64_t, const Dictionary&);
    SessionResult setSystemSetting(std::uint64_t, const Dictionary&);

    static const std::map<std::string, Operation>& operations();

    Options m_options;
    std::uint64_t m_nextConnection { 1 };
    std::map<std::uint64_t, SessionPeer*> m_peers;
    ApplicationFolderWatch m_applicationWatch;
    std::vector<Application> m_applications;
    std::vector<RunningApplication> m_running;
    std::map<pid_t, PendingLaunch> m_launching;
    std::set<pid_t> m_superseded; // launches stopped because an instance that ran already came back
    pid_t m_frontmost { 0 };
    std::map<std::string, std::set<std::uint64_t>> m_subscriptions;
    std::map<std::string, Pasteboard> m_pasteboards;
    std::uint64_t m_nextUniquePasteboard { 1 };
    std::vector<Rect> m_screens;
    double m_pointerX { 0 };
    double m_pointerY { 0 };
    std::vector<Window> m_windows; // front to back
    std::int64_t m_nextWindowNumber { 1 };
    std::vector<Tap> m_taps;
    std::int64_t m_nextTap { 1 };
    std::deque<InFlightEvent> m_events;
    std::uint64_t m_nextSerial { 1 };
    std::map<std::string, bool> m_permissions;
    // The user's choice per plug-in identifier: "use" or "ignore"; a plug-in without one is in use.
    std::map<std::string, std::string> m_pluginElections;
    std::vector<std::string> m_settingsURLs;
    std::vector<std::pair<std::string, std::string>> m_volumes; // path, name
    double m_alertVolume { 1.0 };
    SessionHotKeys m_hotKeys;
    bool m_shutdownRequested { false };
};
