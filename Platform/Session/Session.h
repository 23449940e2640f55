#pragma once

#include "SessionConnection.h"

#include <functional>
#include <memory>
#include <string>

// The process's one line to the session service, shared by every platform wrapper that crosses processes
// (workspace, pasteboards, distributed notifications, events, the window list, permissions). By default the
// daemon's socket, connected on first use (starting the daemon when nobody answers) and again whenever the
// line breaks (see SocketSessionConnection); tests install an in-process connection instead. Session events are handed to the main queue, so they run on the main run
// loop; listeners subscribe per event kind. Usable from any thread but the main queue's own deliveries wait
// for the main run loop.
class Session {
public:
    using Listener = std::function<void(const Dictionary& payload)>;

    // The connection; nullptr when the session cannot be reached.
    static std::shared_ptr<SessionConnection> current();
    // Replaces the connection (tests install an InProcessConnection); nullptr goes back to the daemon,
    // connected again on next use.
    static void setCurrent(std::shared_ptr<SessionConnection>);
    // How long a request to the daemon may wait for its answer (default 10 s); for connections made after.
    static void setRequestTimeout(double seconds);

    // A request on the current connection; the failure "sessionUnavailable" without one.
    static SessionResult request(const std::string& op, const Dictionary& arguments = {});
    static void send(const std::string& op, const Dictionary& arguments);

    // Runs the listener on the main queue for every session event of the kind ("notification", "openURL",
    // "tapEvent", "volumeMounted", ...). The registration lasts as long as the returned token.
    [[nodiscard]] static std::shared_ptr<void> addListener(const std::string& event, Listener);

    // Makes this process a running application of the session under the bundle identifier. The URLs it was
    // launched to open go to the "openURL" listeners before this returns, on the calling thread.
    static bool registerRunningApplication(
        const std::string& bundleIdentifier, const std::string& name, const std::string& bundlePath);
};
