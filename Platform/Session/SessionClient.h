#pragma once

#include "SessionConnection.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// A connection to the per-user session daemon over its Unix socket. Requests block the calling thread
// until their reply (or a timeout); events arrive on a reader thread owned by the client and are handed
// to the deliverer (by default run right there on the reader thread). Requests may be made from any
// thread except the reader thread, where only `send` is allowed; the last reference must not be released
// from an event handler.
//
// Failures say what became of the request: "disconnected" (the line was closed before; nothing was
// sent), "connectionLost" (sent, but the line closed before the reply: it may or may not have been
// carried out), "timeout" (no reply in time). After a timeout the daemon counts as unresponsive: later
// requests fail at once with "timeout", unsent, until anything arrives from it again, so a stopped
// daemon costs one timeout rather than one per request.
class SessionClient {
public:
    struct Options {
        // Start the daemon when nobody answers on the socket.
        bool startDaemon { true };
        double connectTimeout { 5 };
        double requestTimeout { 10 };
    };

    static std::shared_ptr<SessionClient> connect(Options);
    static std::shared_ptr<SessionClient> connect() { return connect(Options {}); }
    ~SessionClient();

    SessionResult request(const std::string& op, const Dictionary& arguments);
    bool send(const std::string& op, const Dictionary& arguments);
    void setEventHandler(SessionConnection::EventHandler);
    void setDeliverer(SessionConnection::Deliverer);
    // Runs once on the reader thread when the line closes.
    void setClosedHandler(std::function<void()>);
    bool isConnected() const;
    // Whether the daemon said it was ending ("sessionEnding") before the line closed: stopped on purpose,
    // not crashed.
    bool sessionEnded() const;

    // The daemon executable: $PLATFORM_SESSION_DAEMON, else "platform-session" beside the running
    // executable, else the one in the build tree.
    static std::string daemonPath();
    // Starts the daemon detached from the caller (its own session, no inherited terminal).
    static bool startDaemon();

private:
    SessionClient(int fd, Options);
    void readLoop();
    bool write(const Dictionary& message);

    int m_fd;
    Options m_options;
    std::mutex m_writeMutex;
    mutable std::mutex m_mutex;
    std::condition_variable m_replied;
    std::map<std::uint64_t, std::optional<Dictionary>> m_pending;
    std::uint64_t m_nextIdentifier { 1 };
    bool m_closed { false };
    bool m_ended { false };
    bool m_unresponsive { false };
    std::function<void()> m_closedHandler;
    SessionConnection::EventHandler m_handler;
    SessionConnection::Deliverer m_deliverer;
    std::thread m_reader;
};
