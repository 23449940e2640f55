/*
 * Joins both ends of a session line in one object: the client makes requests and sets handlers,
 * while the session reads the process and user ids and sends events. Instances have to be owned by
 * a shared_ptr, because queued events refer to them weakly.
 */
#pragma once

#include "SessionConnection.h"
#include "SessionPeer.h"

#include <memory>

class InProcessSession;

// One client of an InProcessSession; keeps the session alive and leaves it when destroyed.
class InProcessConnection : public SessionConnection,
                            public SessionPeer,
                            public std::enable_shared_from_this<InProcessConnection> {
public:
    InProcessConnection(std::shared_ptr<InProcessSession>, pid_t, uid_t);
    ~InProcessConnection() override;

    SessionResult request(const std::string& op, const Dictionary& arguments = {}) override;
    void send(const std::string& op, const Dictionary& arguments) override;
    void setEventHandler(EventHandler handler) override { m_handler = std::move(handler); }
    void setDeliverer(Deliverer deliverer) override { m_deliverer = std::move(deliverer); }

    pid_t pid() const override { return m_pid; }
    uid_t uid() const override { return m_uid; }
    void sendEvent(const std::string& event, const Dictionary& payload) override;

private:
    friend class InProcessSession;
    void deliver(const std::string& event, const Dictionary& payload);

    std::shared_ptr<InProcessSession> m_session;
    pid_t m_pid;
    uid_t m_uid;
    // Given by the session state once the object exists; 0 until InProcessSession::connect stores
    // it.
    std::uint64_t m_connection { 0 };
    EventHandler m_handler;
    // Optional; without one the handler runs directly inside the drain.
    Deliverer m_deliverer;
};
