/*
 * Runs the session state in the caller's process and stands in for the system around it: clock,
 * process table, launcher and termination. Calls, disconnects and ticks go to the state first, and
 * the events this produces wait in a queue that is drained afterwards. The set of ended processes
 * is shared by endProcess and the state's callbacks.
 */
#include "InProcessSession.h"

#include "InProcessConnection.h"

#include <chrono>

std::shared_ptr<InProcessSession> InProcessSession::create(std::function<double()> now)
{
    std::shared_ptr<InProcessSession> session(new InProcessSession);
    if (!now) {
        now = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    }
    // The session owns the state, which owns these callbacks; a strong pointer in them would form
    // a cycle and nothing would be freed.
    std::weak_ptr<InProcessSession> weak = session;
    session->m_state = std::make_unique<SessionState>(SessionState::Options {
        .now = std::move(now),
        .processAlive =
            [weak](pid_t pid) {
                auto self = weak.lock();
                return self && !self->m_ended.count(pid);
            },
        .launcher = [weak](const LaunchRequest& request) -> std::optional<pid_t> {
            auto self = weak.lock();
            if (!self)
                return std::nullopt;
            self->m_launchRequests.push_back(request);
            // The first launch answers 100000, the next 100001; each counts as alive until it
            // enters m_ended.
            return self->m_nextLaunchPid++;
        },
        .terminate =
            [weak](pid_t pid) {
                if (auto self = weak.lock())
                    self->m_ended.insert(pid);
            },
    });
    return session;
}

std::shared_ptr<InProcessConnection> InProcessSession::connect(pid_t pid, uid_t uid)
{
    auto connection = std::make_shared<InProcessConnection>(shared_from_this(), pid, uid);
    connection->m_connection = m_state->connect(*connection);
    return connection;
}

void InProcessSession::endProcess(pid_t pid)
{
    m_ended.insert(pid);
    drain();
}

void InProcessSession::tick()
{
    m_state->tick();
    drain();
}

SessionResult InProcessSession::call(std::uint64_t connection, const std::string& op, const Dictionary& arguments)
{
    auto result = m_state->handle(connection, op, arguments);
    drain();
    return result;
}

void InProcessSession::disconnect(std::uint64_t connection)
{
    m_state->disconnect(connection);
    drain();
}

void InProcessSession::enqueue(std::weak_ptr<InProcessConnection> connection, std::string event, Dictionary payload)
{
    m_queue.push_back({ std::move(connection), std::move(event), std::move(payload) });
}

void InProcessSession::drain()
{
    // A handler that makes a request gets back here through call. The inner drain returns at once
    // and the outer loop delivers the new events, in order and without nesting.
    if (m_draining)
        return;
    m_draining = true;
    while (!m_queue.empty()) {
        auto next = std::move(m_queue.front());
        m_queue.pop_front();
        // Events for a connection destroyed in the meantime are dropped.
        if (auto connection = next.connection.lock())
            connection->deliver(next.event, next.payload);
    }
    m_draining = false;
}
