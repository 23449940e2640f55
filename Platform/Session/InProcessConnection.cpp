/*
 * Passes a client's requests straight into the session object and hands the session's events to
 * the client's handler. Events go through the session's queue first, so a handler runs when that
 * queue is drained.
 */
#include "InProcessConnection.h"

#include "InProcessSession.h"

InProcessConnection::InProcessConnection(std::shared_ptr<InProcessSession> session, pid_t pid, uid_t uid)
    : m_session(std::move(session))
    , m_pid(pid)
    , m_uid(uid)
{
}

InProcessConnection::~InProcessConnection() { m_session->disconnect(m_connection); }

SessionResult InProcessConnection::request(const std::string& op, const Dictionary& arguments)
{
    return m_session->call(m_connection, op, arguments);
}

void InProcessConnection::send(const std::string& op, const Dictionary& arguments)
{
    m_session->call(m_connection, op, arguments);
}

void InProcessConnection::sendEvent(const std::string& event, const Dictionary& payload)
{
    m_session->enqueue(weak_from_this(), event, payload);
}

void InProcessConnection::deliver(const std::string& event, const Dictionary& payload)
{
    // The copy stays callable if the handler replaces itself while running or the deliverer runs
    // the work later.
    auto handler = m_handler;
    if (!handler)
        return;
    if (m_deliverer)
        m_deliverer([handler, event, payload] { handler(event, payload); });
    else
        handler(event, payload);
}
