#pragma once

#include "SessionConnection.h"
#include "SessionState.h"

#include <deque>
#include <memory>
#include <set>
#include <unistd.h>

class InProcessConnection;

// The session logic run inside one process, for unit tests: deterministic, on an injected clock.
// Events are queued and delivered after the request that caused them has returned, so handlers may
// make requests of their own. Launches are recorded, not started; the processes they would start are
// alive until `endProcess`. Used from one thread.
class InProcessSession : public std::enable_shared_from_this<InProcessSession> {
public:
    static std::shared_ptr<InProcessSession> create(std::function<double()> now = nullptr);

    std::shared_ptr<InProcessConnection> connect(pid_t pid = getpid(), uid_t uid = getuid());

    const std::vector<LaunchRequest>& launchRequests() const { return m_launchRequests; }
    // The process ends without closing its connection (it crashed, say).
    void endProcess(pid_t);
    // Runs what is due at the clock's current time.
    void tick();
    SessionState& state() { return *m_state; }

private:
    friend class InProcessConnection;
    InProcessSession() = default;

    SessionResult call(std::uint64_t connection, const std::string& op, const Dictionary& arguments);
    void enqueue(std::weak_ptr<InProcessConnection>, std::string event, Dictionary payload);
    void disconnect(std::uint64_t connection);
    void drain();

    struct QueuedEvent {
        std::weak_ptr<InProcessConnection> connection;
        std::string event;
        Dictionary payload;
    };

    std::unique_ptr<SessionState> m_state;
    std::vector<LaunchRequest> m_launchRequests;
    std::set<pid_t> m_ended;
    pid_t m_nextLaunchPid { 100000 };
    std::deque<QueuedEvent> m_queue;
    bool m_draining { false };
};
