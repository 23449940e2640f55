/*
 * Holds what the session's clients share, such as running applications, pasteboards, windows,
 * event taps and permissions, and answers one operation at a time. `handle` finds the operation by
 * name and passes on the caller's connection, which marks the owner of registrations, windows,
 * taps, subscriptions and hot keys, so that `disconnect` can take them back. A launched process
 * stays in m_launching, along with the URLs and service calls meant for it, until it registers.
 * Posted input events form a queue whose front may wait for a tap to answer. Nothing is locked, so
 * calls must not overlap, and the host has to call `tick` when `nextDeadline` has passed and
 * `processExited` when a child ends.
 */
#include "SessionState.h"

#include "NSProcessInfo.h"
#include "NSString.h"
#include "PlatformPaths.h"
#include "PropertyList.h"
#include "SystemLog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// The event type a tap's owner receives when its tap is switched off for answering too late; see
// `tick`.
constexpr std::int64_t kTapDisabledByTimeout = 0xFFFFFFFE;
// Both pasteboards exist from construction and survive pasteboardRelease. The general one is also
// what clear, write and read use when the request names none.
constexpr const char* kGeneralPasteboard = "Apple CFPasteboard general";
constexpr const char* kDragPasteboard = "Apple CFPasteboard drag";

// nullopt stands for a missing key as well as for a value that toString gives no text for, so
// callers using value_or treat both alike.
std::optional<std::string> text(const Dictionary& arguments, const std::string& key)
{
    auto found = arguments.find(key);
    if (found == arguments.end())
        return std::nullopt;
    return found->second.toString();
}

std::optional<std::int64_t> integer(const Dictionary& arguments, const std::string& key)
{
    auto found = arguments.find(key);
    if (found == arguments.end())
        return std::nullopt;
    return found->second.toInt64();
}

std::optional<double> real(const Dictionary& arguments, const std::string& key)
{
    auto found = arguments.find(key);
    if (found == arguments.end())
        return std::nullopt;
    return found->second.toDouble();
}

// The pointer leads into `arguments` and is good only as long as they are; null when the key is
// missing or holds something other than a dictionary.
const Dictionary* dictionary(const Dictionary& arguments, const std::string& key)
{
    auto found = arguments.find(key);
    return found == arguments.end() ? nullptr : found->second.dictionary();
}

std::string lowercased(std::string value)
{
    // The lambda takes an unsigned char because tolower is undefined for the negative values a
    // plain char can have. It works byte by byte, which is enough for URL schemes.
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value;
}

// The scheme of a URL text ("Clickora://finderSync?..." gives "Clickora"), or nullopt when there is none.
std::optional<std::string> scheme(const std::string& url)
{
    // The first character must be a letter, the others letters, digits, '+', '-' or '.':
    // "mailto:x" gives "mailto", while ":x" and "a b:c" give nothing. The case is kept, so callers
    // lower both sides to compare.
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = url[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }
    return url.substr(0, colon);
}

// The version this process reports, as the session's initial system version.
std::string systemVersionText()
{
    auto version = NSProcessInfo::processInfo()->operatingSystemVersion();
    return fmt::format("{}.{}.{}", version.majorVersion, version.minorVersion, version.patchVersion);
}

Value point(double x, double y) { return Dictionary { { "X", Value(x) }, { "Y", Value(y) } }; }

} // namespace

SessionState::SessionState(Options options)
    : m_options(std::move(options))
    , m_hotKeys(systemVersionText())
{
    // Until setScreens replaces it there is one screen of 1440 by 900, with the pointer in its
    // middle (1440 / 2 = 720, 900 / 2 = 450).
    m_screens.push_back({ 0, 0, 1440, 900 });
    m_pointerX = 720;
    m_pointerY = 450;
    // The bare index expression is what creates the empty pasteboard.
    m_pasteboards[kGeneralPasteboard];
    m_pasteboards[kDragPasteboard];
    // These are all the kinds there are: `permission` and `setPermission` only look kinds up and
    // never add one. Each starts out refused.
    for (auto* kind : { "accessibility", "screenRecording", "fullDiskAccess" })
        m_permissions[kind] = false;
}

// Connection numbers only count up and are not handed out again, so a stale number finds no peer
// rather than a newer one. The peer is kept by address: its owner must call `disconnect` before
// destroying it.
std::uint64_t SessionState::connect(SessionPeer& peer)
{
    auto connection = m_nextConnection++;
    m_peers[connection] = &peer;
    return connection;
}

void SessionState::disconnect(std::uint64_t connection)
{
    // The peer goes first, so anything the clean-up below sends to it is dropped by `send`. An
    // unknown or already ended connection changes nothing.
    if (!m_peers.erase(connection))
        return;
    dropRunningApplication(connection);
    m_hotKeys.disconnect(connection);
    // A name whose last subscriber leaves is removed along with it, the same as in `unsubscribe`.
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        it->second.erase(connection);
        it = it->second.empty() ? m_subscriptions.erase(it) : std::next(it);
    }
    std::erase_if(m_windows, [&](const Window& window) { return window.connection == connection; });
    // Noted before the taps are erased, because the front event may be waiting for one of them.
    std::set<std::int64_t> removedTaps;
    for (auto& tap : m_taps) {
        if (tap.connection == connection)
            removedTaps.insert(tap.identifier);
    }
    std::erase_if(m_taps, [&](const Tap& tap) { return tap.connection == connection; });
    // Without this the queue would stand still until the deadline, waiting for a tap that can no
    // longer answer.
    if (!m_events.empty() && removedTaps.count(m_events.front().waitingTap)) {
        m_events.front().waitingTap = 0;
        routeEvents();
    }
}

SessionPeer* SessionState::peer(std::uint64_t connection) const
{
    auto found = m_peers.find(connection);
    return found == m_peers.end() ? nullptr : found->second;
}

// A connection that has ended is passed over silently, so callers need not check whether the
// receiver is still there.
void SessionState::send(std::uint64_t connection, const std::string& event, const Dictionary& payload)
{
    if (auto* target = peer(connection))
        target->sendEvent(event, payload);
}

// Without a processAlive callback each process counts as alive, and only processExited or a
// disconnect removes it.
bool SessionState::alive(pid_t pid) const { return !m_options.processAlive || m_options.processAlive(pid); }

// Built once, on the first call. All operations share one signature, so a new one needs only its
// method and an entry here to be reachable from clients.
const std::map<std::string, SessionState::Operation>& SessionState::operations()
{
    static const std::map<std::string, Operation> table {
        { "ping", &SessionState::ping },
        { "shutdown", &SessionState::shutdown },
        { "applications", &SessionState::applications },
        { "application", &SessionState::application },
        { "applicationFolders", &SessionState::applicationFolders },
        { "registerRunning", &SessionState::registerRunning },
        { "unregisterRunning", &SessionState::unregisterRunning },
        { "runningApplications", &SessionState::runningApplications },
        { "setActivationPolicy", &SessionState::setActivationPolicy },
        { "activate", &SessionState::activate },
        { "openURL", &SessionState::openURL },
        { "launchApplication", &SessionState::launchApplication },
        { "performService", &SessionState::performService },
        { "subscribe", &SessionState::subscribe },
        { "unsubscribe", &SessionState::unsubscribe },
        { "postNotification", &SessionState::postNotification },
        { "pasteboardCreate", &SessionState::pasteboardCreate },
        { "pasteboardRelease", &SessionState::pasteboardRelease },
        { "pasteboardClear", &SessionState::pasteboardClear },
        { "pasteboardWrite", &SessionState::pasteboardWrite },
        { "pasteboardRead", &SessionState::pasteboardRead },
        { "screens", &SessionState::screens },
        { "setScreens", &SessionState::setScreens },
        { "pointer", &SessionState::pointer },
        { "windowCreate", &SessionState::windowCreate },
        { "windowUpdate", &SessionState::windowUpdate },
        { "windowOrderFront", &SessionState::windowOrderFront },
        { "windowClose", &SessionState::windowClose },
        { "windowList", &SessionState::windowList },
        { "windowSetElements", &SessionState::windowSetElements },
        { "windowElements", &SessionState::windowElements },
        { "tapCreate", &SessionState::tapCreate },
        { "tapEnable", &SessionState::tapEnable },
        { "tapRemove", &SessionState::tapRemove },
        { "tapReply", &SessionState::tapReply },
        { "postEvent", &SessionState::postEvent },
        { "permission", &SessionState::permission },
        { "setPermission", &SessionState::setPermission },
        { "settingsURLs", &SessionState::settingsURLs },
        { "pluginElection", &SessionState::pluginElection },
        { "setPluginElection", &SessionState::setPluginElection },
        { "volumes", &SessionState::volumes },
        { "mountVolume", &SessionState::mountVolume },
        { "unmountVolume", &SessionState::unmountVolume },
        { "alertVolume", &SessionState::alertVolume },
        { "setAlertVolume", &SessionState::setAlertVolume },
        { "beep", &SessionState::beep },
        { "hotKeyRegister", &SessionState::hotKeyRegister },
        { "hotKeyUnregister", &SessionState::hotKeyUnregister },
        { "systemSetting", &SessionState::systemSetting },
        { "setSystemSetting", &SessionState::setSystemSetting },
    };
    return table;
}

SessionResult SessionState::handle(std::uint64_t connection, const std::string& op, const Dictionary& arguments)
{
    // This check is what allows the operations to use peer(connection) without testing it for
    // null.
    if (!peer(connection))
        return SessionResult::failure("notConnected");
    auto found = operations().find(op);
    if (found == operations().end())
        return SessionResult::failure("unknownOperation");
    return (this->*(found->second))(connection, arguments);
}

// Forgets the process but not its connection: windows, taps and subscriptions stay until
// `disconnect`. URLs still waiting for a launch that ended before registering are lost with its
// entry.
void SessionState::processExited(pid_t pid)
{
    m_launching.erase(pid);
    // The kernel may give the number to another process later, and a mark left behind would make
    // registerRunning refuse that one.
    m_superseded.erase(pid);
    // Collected first, because dropRunningApplication erases from the list being walked here.
    std::vector<std::uint64_t> gone;
    for (auto& running : m_running) {
        if (running.pid == pid)
            gone.push_back(running.connection);
    }
    for (auto connection : gone)
        dropRunningApplication(connection);
}

void SessionState::tick()
{
    // Only the front event can be waiting, so this one test covers the whole queue.
    if (m_events.empty() || !m_events.front().waitingTap || m_options.now() < m_events.front().deadline)
        return;
    auto identifier = m_events.front().waitingTap;
    // routeEvents does nothing while waitingTap is set, so it has to be cleared before the call
    // below.
    m_events.front().waitingTap = 0;
    auto tap = std::find_if(m_taps.begin(), m_taps.end(), [&](auto& t) { return t.identifier == identifier; });
    if (tap != m_taps.end()) {
        // The tap stays off until its owner calls tapEnable. The event it held is not lost: it
        // continues unchanged with the next tap.
        tap->enabled = false;
        NSLog(fmt::format("platform-session: event tap {} disabled by timeout", identifier));
        Dictionary disabled { { "type", Value(kTapDisabledByTimeout) } };
        // Serial 0 marks a message that expects no tapReply.
        send(tap->connection, "tapEvent",
            { { "tap", Value(identifier) }, { "serial", Value(std::uint64_t(0)) }, { "event", Value(disabled) } });
    }
    routeEvents();
}

std::optional<double> SessionState::nextDeadline() const
{
    if (m_events.empty() || !m_events.front().waitingTap)
        return std::nullopt;
    return m_events.front().deadline;
}

// Answers with the serving process's id.
SessionResult SessionState::ping(std::uint64_t, const Dictionary&) { return { Value(std::int64_t(getpid())), {} }; }

// Only raises a flag. The server's loop looks at it between passes, so the reply to this request
// is still sent.
SessionResult SessionState::shutdown(std::uint64_t, const Dictionary&)
{
    m_shutdownRequested = true;
    return {};
}

// MARK: Application registry

const std::vector<SessionState::Application>& SessionState::scanApplications()
{
    auto folders = PlatformPaths::applicationsDirectories();
    // The bundles are read again only when the watch reports a change in the folders. The returned
    // reference is to m_applications itself, whose elements are replaced by the next scan that
    // finds one.
    if (m_applicationWatch.unchanged(folders))
        return m_applications;
    m_applications.clear();
    for (auto& bundle : m_applicationWatch.watchBundles(folders)) {
        // A bundle without a readable Info.plist or an identifier is left out, and the scan goes
        // on.
        if (auto application = readApplication(bundle))
            m_applications.push_back(std::move(*application));
    }
    return m_applications;
}

std::optional<SessionState::Application> SessionState::readApplication(const std::filesystem::path& bundle)
{
    std::ifstream in(bundle / "Contents/Info.plist", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto info = PropertyList::decode(bytes);
    if (!info || !info->isDictionary())
        return std::nullopt;
    auto& dictionary = *info->dictionary();
    Application application;
    application.bundleIdentifier = text(dictionary, "CFBundleIdentifier").value_or("");
    // Launches, running applications and requests are all matched by identifier, so a bundle
    // without one cannot take part.
    if (application.bundleIdentifier.empty())
        return std::nullopt;
    application.bundlePath = bundle.string();
    // Without CFBundleName the bundle's file name serves: "Foo.app" gives "Foo".
    application.name = text(dictionary, "CFBundleName").value_or(bundle.stem().string());
    application.version = text(dictionary, "CFBundleShortVersionString").value_or("");
    // When the name is refused executablePath stays empty: the application is still listed and can
    // be matched, but `launch` answers "launchFailed" for it.
    auto executable = text(dictionary, "CFBundleExecutable").value_or("");
    // The executable is a file name inside Contents/MacOS, never a path elsewhere.
    if (NSString::isPlainFileName(executable))
        application.executablePath = (bundle / "Contents/MacOS" / executable).string();
    if (auto* types = dictionary.count("CFBundleURLTypes") ? dictionary.at("CFBundleURLTypes").array() : nullptr) {
        for (auto& type : *types) {
            auto* schemes = type.find("CFBundleURLSchemes");
            // An entry that has no list of schemes is passed over without giving up the rest of
            // the bundle.
            if (!schemes || !schemes->array())
                continue;
            for (auto& scheme : *schemes->array()) {
                if (auto value = scheme.toString())
                    application.urlSchemes.push_back(*value);
            }
        }
    }
    // Services: "NSMenuItem" { "default": title } and "NSMessage" (the provider's method).
    if (auto* services = dictionary.count("NSServices") ? dictionary.at("NSServices").array() : nullptr) {
        for (auto& service : *services) {
            auto* item = service.find("NSMenuItem");
            auto* title = item ? item->find("default") : nullptr;
            auto* message = service.find("NSMessage");
            // Stored as title and then message, the order in which performService reads them. An
            // entry lacking either is skipped.
            if (title && title->string() && message && message->string())
                application.services.push_back({ *title->string(), *message->string() });
        }
    }
    return application;
}

// The form clients see. Services are not part of it; they are used only inside performService.
Dictionary SessionState::describe(const Application& application) const
{
    Array schemes(application.urlSchemes.begin(), application.urlSchemes.end());
    return { { "bundleIdentifier", Value(application.bundleIdentifier) }, { "name", Value(application.name) },
        { "version", Value(application.version) }, { "bundlePath", Value(application.bundlePath) },
        { "executablePath", Value(application.executablePath) }, { "urlSchemes", Value(schemes) } };
}

SessionResult SessionState::applications(std::uint64_t, const Dictionary& arguments)
{
    // The filters add up: an application must pass each one given, and a missing one passes
    // everything. With none at all the whole registry is returned.
    auto wantedScheme = text(arguments, "scheme");
    auto wantedIdentifier = text(arguments, "bundleIdentifier");
    // "bundleIdentifiers": any of these, so one request answers what a menu asks about several.
    std::vector<std::string> wantedIdentifiers;
    // A missing key does not filter, while an empty list lets nothing through; hence the tests on
    // the pointer and not on the collected identifiers.
    auto* identifiers = arguments.count("bundleIdentifiers") ? arguments.at("bundleIdentifiers").array() : nullptr;
    if (identifiers) {
        for (auto& identifier : *identifiers) {
            if (auto value = identifier.toString())
                wantedIdentifiers.push_back(*value);
        }
    }
    Array result;
    for (auto& application : scanApplications()) {
        if (wantedIdentifier && application.bundleIdentifier != *wantedIdentifier)
            continue;
        if (identifiers
            && std::find(wantedIdentifiers.begin(), wantedIdentifiers.end(), application.bundleIdentifier)
                == wantedIdentifiers.end())
            continue;
        if (wantedScheme && std::none_of(application.urlSchemes.begin(), application.urlSchemes.end(), [&](auto& s) {
                // Schemes compare without regard to case, so "HTTP" finds "http"; identifiers have
                // to match exactly.
                return lowercased(s) == lowercased(*wantedScheme);
            }))
            continue;
        result.push_back(Value(describe(application)));
    }
    return { Value(result), {} };
}

// The folders the registry reads, in order: a client that keeps lookups watches these, not its own.
SessionResult SessionState::applicationFolders(std::uint64_t, const Dictionary&)
{
    Array folders;
    for (auto& folder : PlatformPaths::applicationsDirectories())
        folders.push_back(Value(folder));
    return { Value(std::move(folders)), {} };
}

SessionResult SessionState::application(std::uint64_t connection, const Dictionary& arguments)
{
    // Takes the same filters and returns the first match in scan order. `applications` answers
    // with an array on every path, so its value can be used unchecked.
    auto all = applications(connection, arguments);
    if (all.value.array()->empty())
        return SessionResult::failure("noSuchApplication");
    return { all.value.array()->front(), {} };
}

// MARK: Running applications and URL routing

void SessionState::dropRunningApplication(std::uint64_t connection)
{
    // Ends the registration of a connection, of which there is one at most. The connection itself
    // and its windows are not touched.
    auto it = std::find_if(m_running.begin(), m_running.end(), [&](auto& r) { return r.connection == connection; });
    if (it == m_running.end())
        return;
    // Otherwise m_frontmost would go on naming a process that is no longer registered.
    if (m_frontmost == it->pid)
        m_frontmost = 0;
    m_running.erase(it);
}

void SessionState::dropDeadProcesses()
{
    // processExited erases from both containers walked below, so the numbers are gathered before
    // it is called. This catches processes the session did not start, whose end waitpid never
    // reports to it.
    std::vector<pid_t> dead;
    for (auto& running : m_running) {
        if (!alive(running.pid))
            dead.push_back(running.pid);
    }
    for (auto& [pid, launch] : m_launching) {
        if (!alive(pid))
            dead.push_back(pid);
    }
    for (auto pid : dead)
        processExited(pid);
}

// Returns the earliest registered instance when there are several. The pointer leads into
// m_running and is good only until an entry is added or removed.
const SessionState::RunningApplication* SessionState::runningApplication(const std::string& bundleIdentifier)
{
    dropDeadProcesses();
    for (auto& running : m_running) {
        if (running.bundleIdentifier == bundleIdentifier)
            return &running;
    }
    return nullptr;
}

const SessionState::RunningApplication* SessionState::runningApplicationForPid(pid_t pid)
{
    // The clean-up may remove entries, so neither lookup may be called while walking m_running.
    dropDeadProcesses();
    for (auto& running : m_running) {
        if (running.pid == pid)
            return &running;
    }
    return nullptr;
}

SessionResult SessionState::registerRunning(std::uint64_t connection, const Dictionary& arguments)
{
    auto bundleIdentifier = text(arguments, "bundleIdentifier").value_or("");
    if (bundleIdentifier.empty())
        return SessionResult::failure("missingBundleIdentifier");
    // Taken from the peer and not from the arguments, so a request cannot name a process other
    // than its own.
    auto pid = peer(connection)->pid();
    // A launch that was stopped in favour of an older instance may still get this far before the
    // signal ends it; it is turned away here.
    if (m_superseded.count(pid))
        return SessionResult::failure("alreadyRunning");
    // A process launched to open URLs gets them as its first events once it is running, or, when it takes
    // them with the registration ("takesLaunchURLs"), in the reply { "pid", "urls" }.
    std::vector<std::string> urls;
    std::vector<Dictionary> services;
    // The caller was started by this session: it collects what gathered during its start, and the
    // launch is over.
    if (auto pending = m_launching.find(pid); pending != m_launching.end()) {
        urls = std::move(pending->second.urls);
        services = std::move(pending->second.services);
        m_launching.erase(pending);
    } else {
        // An instance that ran before this session did (the session restarted under it) comes back while a
        // launch of the same application is still starting: it keeps its place and takes the launch's URLs,
        // and the launch is stopped, so one instance runs.
        for (auto it = m_launching.begin(); it != m_launching.end();) {
            // Launches that asked for a new instance are left alone, since running beside the
            // older one is their purpose. Dead ones are left for dropDeadProcesses.
            if (it->second.bundleIdentifier != bundleIdentifier || it->second.newInstance || !alive(it->first)) {
                ++it;
                continue;
            }
            NSLog(fmt::format("platform-session: {} runs already as pid {}; the launch of pid {} is stopped",
                bundleIdentifier, pid, it->first));
            urls.insert(urls.end(), it->second.urls.begin(), it->second.urls.end());
            services.insert(services.end(), it->second.services.begin(), it->second.services.end());
            // The mark works together with the signal: even without a `terminate` callback, the
            // stopped launch cannot register.
            m_superseded.insert(it->first);
            if (m_options.terminate)
                m_options.terminate(it->first);
            it = m_launching.erase(it);
        }
    }
    // Registering again on the same connection replaces the earlier entry, which keeps it to one
    // per connection.
    dropRunningApplication(connection);
    m_running.push_back({ connection, pid, bundleIdentifier, text(arguments, "name").value_or(bundleIdentifier),
        text(arguments, "bundlePath").value_or("") });
    // Service calls that waited for the launch follow the URLs.
    bool takesLaunchURLs
        = arguments.count("takesLaunchURLs") && arguments.at("takesLaunchURLs").toBool().value_or(false);
    // The URLs travel either as events or in the reply, never both, so none is opened twice.
    if (!takesLaunchURLs) {
        for (auto& url : urls)
            send(connection, "openURL", { { "url", Value(url) } });
    }
    for (auto& service : services)
        send(connection, "performService", service);
    // The reply has two shapes: a dictionary for callers that take the URLs with it, a bare
    // process number for the others.
    if (takesLaunchURLs)
        return { Value(Dictionary {
                     { "pid", Value(std::int64_t(pid)) }, { "urls", Value(Array(urls.begin(), urls.end())) } }),
            {} };
    return { Value(std::int64_t(pid)), {} };
}

SessionResult SessionState::unregisterRunning(std::uint64_t connection, const Dictionary&)
{
    // Succeeds even when nothing was registered. Windows, taps and subscriptions stay, since they
    // belong to the connection.
    dropRunningApplication(connection);
    return {};
}

SessionResult SessionState::runningApplications(std::uint64_t, const Dictionary&)
{
    // Asking for the list is also a moment when ended processes are noticed, so none of them
    // appears in it.
    dropDeadProcesses();
    Array result;
    for (auto& running : m_running) {
        result.push_back(Value(Dictionary { { "pid", Value(std::int64_t(running.pid)) },
            { "bundleIdentifier", Value(running.bundleIdentifier) }, { "name", Value(running.name) },
            { "bundlePath", Value(running.bundlePath) }, { "active", Value(running.pid == m_frontmost) },
            { "activationPolicy", Value(running.activationPolicy) } }));
    }
    return { Value(result), {} };
}

// The caller's own running application only.
SessionResult SessionState::setActivationPolicy(std::uint64_t connection, const Dictionary& arguments)
{
    // 0, 1 and 2 are accepted; a missing or other value is refused before anything is changed.
    auto policy = integer(arguments, "policy");
    if (!policy || *policy < 0 || *policy > 2)
        return SessionResult::failure("unknownPolicy");
    auto running
        = std::find_if(m_running.begin(), m_running.end(), [&](auto& r) { return r.connection == connection; });
    if (running == m_running.end())
        return SessionResult::failure("notRunning");
    running->activationPolicy = *policy;
    return {};
}

SessionResult SessionState::activate(std::uint64_t connection, const Dictionary& arguments)
{
    // Without a "pid" the caller activates itself.
    pid_t pid = static_cast<pid_t>(integer(arguments, "pid").value_or(peer(connection)->pid()));
    if (!runningApplicationForPid(pid))
        return SessionResult::failure("noSuchProcess");
    // Decides where later key events go and what runningApplications reports as active; the
    // application itself is sent nothing.
    m_frontmost = pid;
    return {};
}

SessionResult SessionState::launch(
    const Application& application, const Dictionary& arguments, std::vector<std::string> urls)
{
    // A second request for an application that is still starting joins that launch. If two URLs
    // are opened in quick succession, the first starts the process and the second is added to its
    // waiting URLs, and both answers carry the same pid. Arguments and environment of the second
    // request have no effect, as the process has them already.
    bool newInstance = arguments.count("newInstance") && arguments.at("newInstance").toBool().value_or(false);
    for (auto& [pid, pending] : m_launching) {
        if (!newInstance && pending.bundleIdentifier == application.bundleIdentifier && alive(pid)) {
            pending.urls.insert(pending.urls.end(), urls.begin(), urls.end());
            return { Value(Dictionary { { "pid", Value(std::int64_t(pid)) }, { "launched", Value(true) } }), {} };
        }
    }
    // Tested after the pending launches, because joining one needs no executable.
    if (application.executablePath.empty() || !m_options.launcher)
        return SessionResult::failure("launchFailed");
    // Receives a copy of the URLs; the originals are still needed for the m_launching entry below.
    LaunchRequest request { application.bundleIdentifier, application.bundlePath, application.executablePath, {}, {},
        urls };
    if (auto* list = arguments.count("arguments") ? arguments.at("arguments").array() : nullptr) {
        for (auto& argument : *list) {
            if (auto value = argument.toString())
                request.arguments.push_back(*value);
        }
    }
    if (auto* environment = dictionary(arguments, "environment")) {
        // A value without a text form is left out and the rest of the environment kept.
        for (auto& [name, value] : *environment) {
            if (auto string = value.toString())
                request.environment[name] = *string;
        }
    }
    // Returns as soon as the process is started. Its registration arrives as a later request, by
    // which time the entry below exists.
    auto pid = m_options.launcher(request);
    if (!pid) {
        NSLog(fmt::format("platform-session: could not launch {}", application.executablePath));
        return SessionResult::failure("launchFailed");
    }
    // Holds the URLs until registerRunning hands them over; the empty third member gathers service
    // calls from performService.
    m_launching[*pid] = { application.bundleIdentifier, std::move(urls), {}, newInstance };
    return { Value(Dictionary { { "pid", Value(std::int64_t(*pid)) }, { "launched", Value(true) } }), {} };
}

SessionResult SessionState::openURL(std::uint64_t, const Dictionary& arguments)
{
    // A text without a proper scheme, an empty one included, stops here, as there is nothing to
    // find an application by.
    auto url = text(arguments, "url").value_or("");
    auto urlScheme = scheme(url);
    if (!urlScheme)
        return SessionResult::failure("invalidURL");
    // Copies in scan order. An installed application that claims a scheme goes before the built-in
    // handling of settings and file URLs below.
    std::vector<Application> candidates;
    for (auto& application : scanApplications()) {
        if (std::any_of(application.urlSchemes.begin(), application.urlSchemes.end(),
                [&](auto& s) { return lowercased(s) == lowercased(*urlScheme); }))
            candidates.push_back(application);
    }
    if (candidates.empty() && lowercased(*urlScheme) == kSystemSettingsScheme) {
        // No application is involved: the URL is only recorded, for `settingsURLs` to report.
        m_settingsURLs.push_back(url);
        return {};
    }
    // Files and folders that no application claims open in the file viewer.
    if (candidates.empty() && lowercased(*urlScheme) == "file") {
        // When the viewer is not running, a file URL drops through to "noApplicationForURL"; the
        // viewer is not launched from here.
        if (auto* viewer = runningApplication(kFileViewerBundleIdentifier)) {
            send(viewer->connection, "openURL", { { "url", Value(url) } });
            return { Value(Dictionary { { "pid", Value(std::int64_t(viewer->pid)) }, { "launched", Value(false) } }),
                {} };
        }
    }
    if (candidates.empty())
        return SessionResult::failure("noApplicationForURL");
    // A running candidate is preferred to an earlier one that is not: if A and B both claim the
    // scheme and only B runs, B gets the URL. With neither running, A is launched.
    for (auto& candidate : candidates) {
        if (auto* running = runningApplication(candidate.bundleIdentifier)) {
            send(running->connection, "openURL", { { "url", Value(url) } });
            return { Value(Dictionary { { "pid", Value(std::int64_t(running->pid)) }, { "launched", Value(false) } }),
                {} };
        }
    }
    return launch(candidates.front(), arguments, { url });
}

// Starts an application by identifier, name (its CFBundleName or its bundle's file name without ".app") or
// bundle path, handing it the "urls" to open; a running one gets the URLs instead, unless "newInstance" asks
// for another process.
SessionResult SessionState::launchApplication(std::uint64_t, const Dictionary& arguments)
{
    auto bundleIdentifier = text(arguments, "bundleIdentifier");
    auto name = text(arguments, "name");
    auto bundlePath = text(arguments, "bundlePath");
    bool newInstance = arguments.count("newInstance") && arguments.at("newInstance").toBool().value_or(false);
    // A running application is brought forward unless asked for in the background.
    bool background = arguments.count("background") && arguments.at("background").toBool().value_or(false);
    // Entries that have no text form are left out.
    std::vector<std::string> urls;
    if (auto* list = arguments.count("urls") ? arguments.at("urls").array() : nullptr) {
        for (auto& url : *list) {
            if (auto value = url.toString())
                urls.push_back(*value);
        }
    }
    for (auto& application : scanApplications()) {
        // Whatever criteria are given must all match, and with none given nothing does. Paths are
        // compared in normalised form without looking at the disk, so "/a/./Foo.app" equals
        // "/a/Foo.app".
        if ((bundleIdentifier && application.bundleIdentifier != *bundleIdentifier)
            || (name && application.name != *name
                && std::filesystem::path(application.bundlePath).stem().string() != *name)
            || (bundlePath
                && std::filesystem::path(application.bundlePath).lexically_normal()
                    != std::filesystem::path(*bundlePath).lexically_normal())
            || (!bundleIdentifier && !name && !bundlePath))
            continue;
        // With "newInstance" the lookup is skipped altogether, so a running instance gets neither
        // the URLs nor the focus.
        if (auto* running = newInstance ? nullptr : runningApplication(application.bundleIdentifier)) {
            for (auto& url : urls)
                send(running->connection, "openURL", { { "url", Value(url) } });
            if (!background)
                m_frontmost = running->pid;
            // A running application with no URLs to open is told "reopen" instead.
            if (urls.empty())
                send(running->connection, "reopen", {});
            return { Value(Dictionary { { "pid", Value(std::int64_t(running->pid)) }, { "launched", Value(false) } }),
                {} };
        }
        // The first match in scan order decides; later ones are not tried even if this launch
        // fails.
        return launch(application, arguments, std::move(urls));
    }
    // A bundle outside the applications folders (found by a search of its own) starts from its path.
    if (bundlePath && !bundleIdentifier && !name && std::filesystem::path(*bundlePath).extension() == ".app") {
        // The identifier is known only after the bundle has been read, so the check for a running
        // instance has to follow. A bundle that cannot be read ends in "noSuchApplication".
        if (auto application = readApplication(*bundlePath)) {
            if (auto* running = newInstance ? nullptr : runningApplication(application->bundleIdentifier)) {
                for (auto& url : urls)
                    send(running->connection, "openURL", { { "url", Value(url) } });
                return {
                    Value(Dictionary { { "pid", Value(std::int64_t(running->pid)) }, { "launched", Value(false) } }), {}
                };
            }
            return launch(*application, arguments, std::move(urls));
        }
    }
    // A running application without a bundle in the applications folders (the file viewer) still answers.
    if (bundleIdentifier && !newInstance) {
        // There is no bundle to start from in this case, so the request can only be passed to a
        // process that has registered itself.
        if (auto* running = runningApplication(*bundleIdentifier)) {
            for (auto& url : urls)
                send(running->connection, "openURL", { { "url", Value(url) } });
            if (!background)
                m_frontmost = running->pid;
            return { Value(Dictionary { { "pid", Value(std::int64_t(running->pid)) }, { "launched", Value(false) } }),
                {} };
        }
    }
    return SessionResult::failure("noSuchApplication");
}

// MARK: Services

// Routes a service call ("name": the service's menu title, "pasteboard", "userData") to the application that
// declares it: at once when it runs, else as its first event once it has started.
SessionResult SessionState::performService(std::uint64_t, const Dictionary& arguments)
{
    auto name = text(arguments, "name").value_or("");
    auto pasteboard = text(arguments, "pasteboard").value_or("");
    if (name.empty() || pasteboard.empty())
        return SessionResult::failure("missingName");
    for (auto& application : scanApplications()) {
        // The title must match exactly, and the first application in scan order that declares it
        // is used.
        auto service = std::find_if(application.services.begin(), application.services.end(),
            [&](auto& declared) { return declared.first == name; });
        if (service == application.services.end())
            continue;
        Dictionary call { { "message", Value(service->second) }, { "pasteboard", Value(pasteboard) },
            { "userData", Value(text(arguments, "userData").value_or("")) } };
        if (auto* running = runningApplication(application.bundleIdentifier)) {
            send(running->connection, "performService", call);
            return {};
        }
        // May join a launch already under way, in which case the call is added to the others
        // waiting for that process.
        auto result = launch(application, {}, {});
        auto* pid = result.ok() ? result.value.find("pid") : nullptr;
        auto launched = pid ? pid->toInt64() : std::nullopt;
        // Checked before indexing, because operator[] would otherwise create an entry for a
        // process that is not being launched.
        if (!launched || !m_launching.count(pid_t(*launched)))
            return SessionResult::failure("launchFailed");
        // registerRunning sends these calls once the process has registered.
        m_launching[pid_t(*launched)].services.push_back(call);
        return {};
    }
    return SessionResult::failure("noSuchService");
}

// MARK: Distributed notifications

SessionResult SessionState::subscribe(std::uint64_t connection, const Dictionary& arguments)
{
    auto name = text(arguments, "name").value_or("");
    if (name.empty())
        return SessionResult::failure("missingName");
    // The connections form a set, so subscribing twice still brings one copy of each notification.
    m_subscriptions[name].insert(connection);
    return {};
}

SessionResult SessionState::unsubscribe(std::uint64_t connection, const Dictionary& arguments)
{
    auto name = text(arguments, "name").value_or("");
    auto found = m_subscriptions.find(name);
    // Giving up a name that was never subscribed to is no error.
    if (found != m_subscriptions.end()) {
        found->second.erase(connection);
        if (found->second.empty())
            m_subscriptions.erase(found);
    }
    return {};
}

SessionResult SessionState::postNotification(std::uint64_t, const Dictionary& arguments)
{
    auto name = text(arguments, "name").value_or("");
    if (name.empty())
        return SessionResult::failure("missingName");
    // Having no subscribers is a success, so the poster cannot tell whether anyone listened.
    auto found = m_subscriptions.find(name);
    if (found == m_subscriptions.end())
        return {};
    Dictionary payload { { "name", Value(name) } };
    if (auto* userInfo = dictionary(arguments, "userInfo"))
        payload["userInfo"] = Value(*userInfo);
    // The poster gets its own notification too if it has subscribed to the name.
    for (auto connection : found->second)
        send(connection, "notification", payload);
    return {};
}

// MARK: Pasteboards

SessionResult SessionState::pasteboardCreate(std::uint64_t, const Dictionary& arguments)
{
    auto name = text(arguments, "name").value_or("");
    // Without a name the pasteboard gets a fresh numbered one, which the reply carries back: with
    // the counter at 3, "Apple CFPasteboard unique-3" and then 4 for the next.
    if (name.empty())
        name = fmt::format("Apple CFPasteboard unique-{}", m_nextUniquePasteboard++);
    // An existing pasteboard of this name keeps its items and change count.
    m_pasteboards[name];
    return { Value(name), {} };
}

SessionResult SessionState::pasteboardRelease(std::uint64_t, const Dictionary& arguments)
{
    auto name = text(arguments, "name").value_or("");
    // For the two permanent pasteboards the request succeeds without effect.
    if (name != kGeneralPasteboard && name != kDragPasteboard)
        m_pasteboards.erase(name);
    return {};
}

SessionResult SessionState::pasteboardClear(std::uint64_t, const Dictionary& arguments)
{
    // Indexing creates a pasteboard that does not exist yet, so a name may be used without
    // pasteboardCreate.
    auto& pasteboard = m_pasteboards[text(arguments, "name").value_or(kGeneralPasteboard)];
    pasteboard.items.clear();
    // Clearing is the only step that raises the count; pasteboardWrite leaves it alone. The reply
    // holds the count after the increase.
    return { Value(++pasteboard.changeCount), {} };
}

SessionResult SessionState::pasteboardWrite(std::uint64_t, const Dictionary& arguments)
{
    auto found = arguments.find("items");
    if (found == arguments.end() || !found->second.array())
        return SessionResult::failure("missingItems");
    // All items are checked before the first is added, so a malformed one leaves the pasteboard as
    // it was.
    for (auto& item : *found->second.array()) {
        if (!item.dictionary())
            return SessionResult::failure("malformedItem");
    }
    auto& pasteboard = m_pasteboards[text(arguments, "name").value_or(kGeneralPasteboard)];
    // Adds to the items already there; replacing them takes a pasteboardClear first.
    pasteboard.items.insert(pasteboard.items.end(), found->second.array()->begin(), found->second.array()->end());
    return { Value(pasteboard.changeCount), {} };
}

SessionResult SessionState::pasteboardRead(std::uint64_t, const Dictionary& arguments)
{
    auto& pasteboard = m_pasteboards[text(arguments, "name").value_or(kGeneralPasteboard)];
    return {
        Value(Dictionary { { "changeCount", Value(pasteboard.changeCount) }, { "items", Value(pasteboard.items) } }), {}
    };
}

// MARK: Window server

SessionState::Rect SessionState::rect(const Value* value)
{
    // Anything but a dictionary gives the default rectangle, and a missing coordinate counts as 0.
    Rect result;
    if (!value || !value->dictionary())
        return result;
    auto& d = *value->dictionary();
    result.x = real(d, "X").value_or(0);
    result.y = real(d, "Y").value_or(0);
    // Sizes never go below zero: a Width of -5 becomes 0.
    result.width = std::max(0.0, real(d, "Width").value_or(0));
    result.height = std::max(0.0, real(d, "Height").value_or(0));
    return result;
}

// Writes the same four keys that `rect` reads, so a rectangle a client gets back can be sent again
// unchanged.
static Value rectValue(double x, double y, double width, double height)
{
    return Dictionary { { "X", Value(x) }, { "Y", Value(y) }, { "Width", Value(width) }, { "Height", Value(height) } };
}

SessionResult SessionState::screens(std::uint64_t, const Dictionary&)
{
    Array result;
    for (auto& screen : m_screens)
        result.push_back(rectValue(screen.x, screen.y, screen.width, screen.height));
    return { Value(result), {} };
}

SessionResult SessionState::setScreens(std::uint64_t, const Dictionary& arguments)
{
    auto found = arguments.find("screens");
    // An empty list is refused along with a missing one, which keeps at least one screen in the
    // session.
    if (found == arguments.end() || !found->second.array() || found->second.array()->empty())
        return SessionResult::failure("missingScreens");
    // The new list replaces the old one as a whole. The pointer stays where it was, even when that
    // is now outside the screens.
    std::vector<Rect> screens;
    for (auto& screen : *found->second.array())
        screens.push_back(rect(&screen));
    m_screens = std::move(screens);
    return {};
}

SessionResult SessionState::pointer(std::uint64_t, const Dictionary&) { return { point(m_pointerX, m_pointerY), {} }; }

void SessionState::insertWindow(Window window)
{
    // Keeps m_windows ordered from front to back with falling layers. The window goes before the
    // first one whose layer is not above its own, so it becomes the front one of its layer: into
    // layers 25, 0, 0 a window of layer 3 goes second, and one of layer 0 also goes second, ahead
    // of the other zeros. windowList and `deliver` rely on this order.
    auto position = std::find_if(m_windows.begin(), m_windows.end(), [&](auto& w) { return w.layer <= window.layer; });
    m_windows.insert(position, std::move(window));
}

std::vector<SessionState::Window>::iterator SessionState::window(std::uint64_t connection, const Dictionary& arguments)
{
    // Matches number and connection together, so a client can change only its own windows;
    // another's looks the same as one that does not exist.
    auto number = integer(arguments, "number").value_or(0);
    return std::find_if(
        m_windows.begin(), m_windows.end(), [&](auto& w) { return w.number == number && w.connection == connection; });
}

SessionResult SessionState::windowCreate(std::uint64_t connection, const Dictionary& arguments)
{
    // The owner's pid comes from the peer. A window without "layer" lands in layer 0, and one
    // without usable "bounds" gets the default rectangle.
    Window window { m_nextWindowNumber++, connection, peer(connection)->pid(), integer(arguments, "layer").value_or(0),
        rect(arguments.count("bounds") ? &arguments.at("bounds") : nullptr), text(arguments, "name").value_or(""),
        integer(arguments, "storeType").value_or(1) };
    auto number = window.number;
    insertWindow(std::move(window));
    return { Value(number), {} };
}

SessionResult SessionState::windowUpdate(std::uint64_t connection, const Dictionary& arguments)
{
    auto found = window(connection, arguments);
    if (found == m_windows.end())
        return SessionResult::failure("noSuchWindow");
    // Only what the request contains is changed; the rest of the window keeps its values.
    if (arguments.count("bounds"))
        found->bounds = rect(&arguments.at("bounds"));
    if (auto name = text(arguments, "name"))
        found->name = *name;
    // A window that changes layer is taken out and inserted again to keep the list ordered. With
    // the same layer it is left in place, since inserting it again would also bring it to the
    // front.
    if (auto layer = integer(arguments, "layer"); layer && *layer != found->layer) {
        auto moved = std::move(*found);
        moved.layer = *layer;
        m_windows.erase(found);
        insertWindow(std::move(moved));
    }
    return {};
}

SessionResult SessionState::windowOrderFront(std::uint64_t connection, const Dictionary& arguments)
{
    auto found = window(connection, arguments);
    if (found == m_windows.end())
        return SessionResult::failure("noSuchWindow");
    // Moved out before the erase, which destroys the element. Inserting it again puts it ahead of
    // its own layer but never above a higher one, and the frontmost application stays the same.
    auto moved = std::move(*found);
    m_windows.erase(found);
    insertWindow(std::move(moved));
    return {};
}

SessionResult SessionState::windowClose(std::uint64_t connection, const Dictionary& arguments)
{
    auto found = window(connection, arguments);
    if (found == m_windows.end())
        return SessionResult::failure("noSuchWindow");
    m_windows.erase(found);
    return {};
}

SessionResult SessionState::windowList(std::uint64_t, const Dictionary&)
{
    dropDeadProcesses();
    Array result;
    // The list runs from front to back, in the order insertWindow keeps.
    for (auto& window : m_windows) {
        // Stays empty when the window's process has not registered as a running application.
        std::string owner;
        for (auto& running : m_running) {
            if (running.pid == window.pid)
                owner = running.name;
        }
        result.push_back(Value(Dictionary { { "kCGWindowNumber", Value(window.number) },
            { "kCGWindowOwnerPID", Value(std::int64_t(window.pid)) }, { "kCGWindowOwnerName", Value(owner) },
            { "kCGWindowLayer", Value(window.layer) }, { "kCGWindowName", Value(window.name) },
            { "kCGWindowStoreType", Value(window.storeType) },
            { "kCGWindowBounds",
                rectValue(window.bounds.x, window.bounds.y, window.bounds.width, window.bounds.height) } }));
    }
    return { Value(result), {} };
}

// The owner describes the accessibility elements of its window ("elements": what it shows now).
SessionResult SessionState::windowSetElements(std::uint64_t connection, const Dictionary& arguments)
{
    auto found = window(connection, arguments);
    if (found == m_windows.end())
        return SessionResult::failure("noSuchWindow");
    auto elements = arguments.find("elements");
    if (elements == arguments.end() || !elements->second.array())
        return SessionResult::failure("missingElements");
    // Replaces the earlier description completely, so the owner has to send all elements each
    // time.
    found->elements = *elements->second.array();
    return {};
}

// The elements the owner of the window last described. The owner is asked to describe it again, so a change
// that no input caused shows in a later answer. Another process's windows are read only while accessibility
// is granted.
SessionResult SessionState::windowElements(std::uint64_t connection, const Dictionary& arguments)
{
    auto number = integer(arguments, "number").value_or(0);
    // Searches the windows of all connections, unlike `window`, and leaves it to the permission
    // check below to hold back those of others.
    auto found = std::find_if(m_windows.begin(), m_windows.end(), [&](auto& w) { return w.number == number; });
    if (found == m_windows.end())
        return SessionResult::failure("noSuchWindow");
    if (found->connection != connection && !m_permissions["accessibility"])
        return SessionResult::failure("notTrusted");
    // The owner answers through a later windowSetElements, so this reply still carries the
    // elements from before the request.
    send(found->connection, "accessibilityRequest", { { "windowNumber", Value(number) } });
    return { Value(found->elements), {} };
}

// MARK: Event taps and synthetic events

SessionResult SessionState::tapCreate(std::uint64_t connection, const Dictionary& arguments)
{
    // Bit n of the mask asks for events of type n: for types 10 and 11 it is 1024 + 2048 = 3072.
    auto mask = arguments.count("mask") ? arguments.at("mask").toUInt64() : std::nullopt;
    if (!mask)
        return SessionResult::failure("missingMask");
    Tap tap { m_nextTap++, connection, *mask,
        arguments.count("listenOnly") && arguments.at("listenOnly").toBool().value_or(false), true };
    // Added at the end, which makes creation order the order in which taps see an event. A new tap
    // is enabled from the start.
    m_taps.push_back(tap);
    return { Value(tap.identifier), {} };
}

SessionResult SessionState::tapEnable(std::uint64_t connection, const Dictionary& arguments)
{
    auto identifier = integer(arguments, "tap").value_or(0);
    for (auto& tap : m_taps) {
        if (tap.identifier == identifier && tap.connection == connection) {
            // Leaving out "enabled" switches the tap on, which is also how an owner revives one
            // that `tick` switched off. An event the tap holds at this moment is not released by
            // the change; it still waits for the answer or the deadline.
            tap.enabled = arguments.count("enabled") ? arguments.at("enabled").toBool().value_or(true) : true;
            return {};
        }
    }
    return SessionResult::failure("noSuchTap");
}

SessionResult SessionState::tapRemove(std::uint64_t connection, const Dictionary& arguments)
{
    auto identifier = integer(arguments, "tap").value_or(0);
    auto count
        = std::erase_if(m_taps, [&](auto& t) { return t.identifier == identifier && t.connection == connection; });
    if (!count)
        return SessionResult::failure("noSuchTap");
    // The removed tap can no longer answer, so the event it held goes on unchanged.
    if (!m_events.empty() && m_events.front().waitingTap == identifier) {
        m_events.front().waitingTap = 0;
        routeEvents();
    }
    return {};
}

SessionResult SessionState::tapReply(std::uint64_t connection, const Dictionary& arguments)
{
    auto serial = arguments.count("serial") ? arguments.at("serial").toUInt64() : std::nullopt;
    // The serial ties an answer to one particular delivery. An answer that comes after the timeout
    // finds either nothing waiting or another serial, so it cannot alter a later event.
    if (m_events.empty() || !m_events.front().waitingTap || !serial || *serial != m_events.front().serial)
        return SessionResult::failure("noPendingEvent");
    auto& current = m_events.front();
    auto tap = std::find_if(m_taps.begin(), m_taps.end(), [&](auto& t) { return t.identifier == current.waitingTap; });
    // The right serial is not enough: the answer must also come from the connection that owns the
    // tap.
    if (tap == m_taps.end() || tap->connection != connection)
        return SessionResult::failure("noPendingEvent");
    // Lets routeEvents continue; nextTap already points past this tap.
    current.waitingTap = 0;
    // The tap's version replaces the event entirely, and the taps after it see the changed one. An
    // answer without an event dictionary removes it from the queue, after which `current` must not
    // be used.
    if (auto* event = dictionary(arguments, "event"))
        current.event = *event;
    else
        m_events.pop_front(); // swallowed
    routeEvents();
    return {};
}

SessionResult SessionState::postEvent(std::uint64_t connection, const Dictionary& arguments)
{
    auto* event = dictionary(arguments, "event");
    if (!event || !integer(*event, "type"))
        return SessionResult::failure("missingEvent");
    InFlightEvent inFlight { *event };
    // Overwrites whatever the caller put there, so receivers see the process that really posted
    // the event.
    inFlight.event["sourcePid"] = Value(std::int64_t(peer(connection)->pid()));
    m_events.push_back(std::move(inFlight));
    // A queue that was not empty has a front event held by a tap; the new one then waits behind
    // it, which keeps events in the order they were posted.
    if (m_events.size() == 1)
        routeEvents();
    return {};
}

// Moves the front event through the enabled taps whose mask holds its type, in creation order, then
// delivers it; stops while a tap has the event and has not answered.
void SessionState::routeEvents()
{
    // On return the queue is either empty or its front waits for a tap; postEvent counts on this.
    while (!m_events.empty() && !m_events.front().waitingTap) {
        auto& current = m_events.front();
        auto type = integer(current.event, "type").value_or(0);
        // Shifting a 64-bit value by 64 or more is undefined, so types outside 0 to 63 get no bit,
        // match no tap and go straight to delivery. Type 10 gives 1 << 10 = 1024.
        std::uint64_t bit = (type >= 0 && type < 64) ? (std::uint64_t(1) << type) : 0;
        bool waiting = false;
        while (current.nextTap < m_taps.size()) {
            // The index moves on before the tap is even considered, so that routing resumed after
            // an answer starts with the tap that follows.
            auto& tap = m_taps[current.nextTap++];
            if (!tap.enabled || !(tap.mask & bit))
                continue;
            // A tap that only listens gets serial 0 and is not waited for; the others get a new
            // serial, which their tapReply must repeat.
            auto serial = tap.listenOnly ? 0 : m_nextSerial++;
            send(tap.connection, "tapEvent",
                { { "tap", Value(tap.identifier) }, { "serial", Value(serial) }, { "event", Value(current.event) } });
            if (tap.listenOnly)
                continue;
            current.waitingTap = tap.identifier;
            current.serial = serial;
            // Counted from this delivery, so each tap has the full time to answer, however long
            // earlier ones took.
            current.deadline = m_options.now() + kTapTimeout;
            waiting = true;
            break;
        }
        if (waiting)
            return;
        // Moved out first, because `current` refers to the element that pop_front destroys.
        auto event = std::move(current.event);
        m_events.pop_front();
        deliver(event);
    }
}

// A key press of a registered hot key goes to the process that registered it; other keyboard events go to
// the frontmost application; mouse events move the pointer and go to the owner of the window under it.
void SessionState::deliver(const Dictionary& event)
{
    auto type = integer(event, "type").value_or(0);
    bool keyboard = type == 10 || type == 11 || type == 12;
    // A hot key uses up the event: neither the frontmost application nor the global monitors see
    // it.
    if (auto* hotKey = keyboard ? m_hotKeys.pressedBy(event) : nullptr) {
        send(hotKey->connection, "hotKeyEvent",
            { { "signature", Value(std::uint64_t(hotKey->signature)) },
                { "identifier", Value(std::uint64_t(hotKey->identifier)) } });
        return;
    }
    if (keyboard) {
        // The lookup also drops ended processes. If the frontmost one is among them, m_frontmost
        // becomes 0 and the key has no direct receiver.
        if (auto* frontmost = m_frontmost ? runningApplicationForPid(m_frontmost) : nullptr)
            send(frontmost->connection, "event", { { "event", Value(event) } });
        // Copies for the global monitors of the other applications, which see keys only while trusted.
        if (m_permissions["accessibility"]) {
            for (auto& running : m_running) {
                if (running.pid != m_frontmost)
                    send(running.connection, "globalEvent", { { "event", Value(event) } });
            }
        }
        return;
    }
    // An event without a location happens where the pointer was last; if only one coordinate is
    // given, the other keeps its value.
    if (auto* location = dictionary(event, "location")) {
        m_pointerX = real(*location, "X").value_or(m_pointerX);
        m_pointerY = real(*location, "Y").value_or(m_pointerY);
    }
    // Only these types can bring an application forward; other mouse events leave m_frontmost
    // alone.
    bool mouseDown = type == 1 || type == 3 || type == 25;
    // The list runs from front to back, so the first window containing the point is the one on
    // top, and those beneath it get nothing. Outside all windows the pointer has still moved, but
    // nobody receives the event.
    for (auto& window : m_windows) {
        if (window.bounds.contains(m_pointerX, m_pointerY)) {
            // A click on a window of an ordinary layer makes its application the active one.
            if (mouseDown && window.layer == 0 && runningApplicationForPid(window.pid))
                m_frontmost = window.pid;
            // The copy carries the full position, filled in from the pointer when the event itself
            // had none or only part of it.
            Dictionary delivered = event;
            delivered["location"] = point(m_pointerX, m_pointerY);
            send(window.connection, "event",
                { { "event", Value(delivered) }, { "windowNumber", Value(window.number) } });
            return;
        }
    }
}

// MARK: Permissions, volumes, sound

SessionResult SessionState::permission(std::uint64_t, const Dictionary& arguments)
{
    // Uses find and not operator[], so asking about an unknown kind fails instead of adding it.
    auto found = m_permissions.find(text(arguments, "kind").value_or(""));
    if (found == m_permissions.end())
        return SessionResult::failure("unknownPermission");
    return { Value(found->second), {} };
}

SessionResult SessionState::setPermission(std::uint64_t, const Dictionary& arguments)
{
    auto found = m_permissions.find(text(arguments, "kind").value_or(""));
    // A missing or unusable "granted" is refused with the same error as an unknown kind, and is
    // not taken for a refusal of the permission.
    auto granted = arguments.count("granted") ? arguments.at("granted").toBool() : std::nullopt;
    if (found == m_permissions.end() || !granted)
        return SessionResult::failure("unknownPermission");
    found->second = *granted;
    return {};
}

SessionResult SessionState::settingsURLs(std::uint64_t, const Dictionary&)
{
    // In the order they were opened. Reading does not clear them, so each answer repeats the
    // earlier ones.
    return { Value(Array(m_settingsURLs.begin(), m_settingsURLs.end())), {} };
}

// MARK: Plug-in elections

SessionResult SessionState::pluginElection(std::uint64_t, const Dictionary& arguments)
{
    // A plug-in nobody has decided about counts as "use"; the default is only reported, not
    // stored.
    auto found = m_pluginElections.find(text(arguments, "identifier").value_or(""));
    return { Value(found == m_pluginElections.end() ? std::string("use") : found->second), {} };
}

// Every peer hears the change ("pluginElectionChanged"), so a host can load or drop the plug-in.
SessionResult SessionState::setPluginElection(std::uint64_t, const Dictionary& arguments)
{
    auto identifier = text(arguments, "identifier").value_or("");
    auto election = text(arguments, "election").value_or("");
    if (identifier.empty())
        return SessionResult::failure("missingIdentifier");
    // No other election is accepted, so the map holds nothing but these two texts.
    if (election != "use" && election != "ignore")
        return SessionResult::failure("unknownElection");
    m_pluginElections[identifier] = election;
    // The event also goes to the caller, and goes out even when the election is the same as
    // before.
    for (auto& [connection, peer] : m_peers)
        send(connection, "pluginElectionChanged",
            { { "identifier", Value(identifier) }, { "election", Value(election) } });
    return {};
}

SessionResult SessionState::volumes(std::uint64_t, const Dictionary&)
{
    Array result;
    // In the order the volumes were mounted.
    for (auto& [path, name] : m_volumes)
        result.push_back(Value(Dictionary { { "path", Value(path) }, { "name", Value(name) } }));
    return { Value(result), {} };
}

SessionResult SessionState::mountVolume(std::uint64_t, const Dictionary& arguments)
{
    auto path = text(arguments, "path").value_or("");
    if (path.empty())
        return SessionResult::failure("missingPath");
    // Volumes are told apart by the exact text of their path, which is also what unmountVolume
    // looks for.
    if (std::any_of(m_volumes.begin(), m_volumes.end(), [&](auto& v) { return v.first == path; }))
        return SessionResult::failure("alreadyMounted");
    // Without a name the last part of the path is used: "/Volumes/Disk" gives "Disk".
    auto name = text(arguments, "name").value_or(std::filesystem::path(path).filename().string());
    // Mounting is bookkeeping only: the volume is recorded and the peers are told, and no file
    // system is touched.
    m_volumes.emplace_back(path, name);
    for (auto& [connection, peer] : m_peers)
        send(connection, "volumeMounted", { { "path", Value(path) }, { "name", Value(name) } });
    return {};
}

SessionResult SessionState::unmountVolume(std::uint64_t, const Dictionary& arguments)
{
    auto path = text(arguments, "path").value_or("");
    auto found = std::find_if(m_volumes.begin(), m_volumes.end(), [&](auto& v) { return v.first == path; });
    if (found == m_volumes.end())
        return SessionResult::failure("notMounted");
    // Copied before the entry is erased, because the event below still needs it.
    auto name = found->second;
    m_volumes.erase(found);
    for (auto& [connection, peer] : m_peers)
        send(connection, "volumeUnmounted", { { "path", Value(path) }, { "name", Value(name) } });
    return {};
}

SessionResult SessionState::alertVolume(std::uint64_t, const Dictionary&) { return { Value(m_alertVolume), {} }; }

SessionResult SessionState::setAlertVolume(std::uint64_t, const Dictionary& arguments)
{
    auto volume = real(arguments, "volume");
    if (!volume)
        return SessionResult::failure("missingVolume");
    // Out-of-range values are accepted and limited: 1.5 is stored as 1 and -0.2 as 0.
    m_alertVolume = std::clamp(*volume, 0.0, 1.0);
    return {};
}

SessionResult SessionState::beep(std::uint64_t connection, const Dictionary&)
{
    // No sound is made here. The beep becomes an ordinary notification carrying the caller's pid
    // and the alert volume, so it reaches only those subscribed to its name.
    Dictionary userInfo { { "pid", Value(std::int64_t(peer(connection)->pid())) }, { "volume", Value(m_alertVolume) } };
    return postNotification(
        connection, { { "name", Value(kSystemBeepNotification) }, { "userInfo", Value(userInfo) } });
}

// MARK: Global hot keys and keyboard settings

SessionResult SessionState::hotKeyRegister(std::uint64_t connection, const Dictionary& arguments)
{
    // The connection goes along as the owner, which lets `disconnect` withdraw the hot keys of a
    // client that ends.
    return m_hotKeys.registerHotKey(connection, arguments);
}

SessionResult SessionState::hotKeyUnregister(std::uint64_t connection, const Dictionary& arguments)
{
    return m_hotKeys.unregisterHotKey(connection, arguments);
}

SessionResult SessionState::systemSetting(std::uint64_t, const Dictionary& arguments)
{
    // Settings are kept by m_hotKeys, which was given this process's system version at
    // construction; the connection is not passed on, so they belong to no client.
    return m_hotKeys.setting(arguments);
}

SessionResult SessionState::setSystemSetting(std::uint64_t, const Dictionary& arguments)
{
    return m_hotKeys.setSetting(arguments);
}
