#pragma once

#include "SessionClient.h"
#include "SessionConnection.h"

#include <memory>

// The session reached through the daemon: a SessionConnection over a SessionClient.
class SocketSessionConnection : public SessionConnection {
public:
    // Connects (starting the daemon when needed); nullptr when the session cannot be reached.
    static std::shared_ptr<SocketSessionConnection> connect(SessionClient::Options = {});

    explicit SocketSessionConnection(std::shared_ptr<SessionClient> client)
        : m_client(std::move(client))
    {
    }

    SessionResult request(const std::string& op, const Dictionary& arguments = {}) override
    {
        return m_client->request(op, arguments);
    }
    void send(const std::string& op, const Dictionary& arguments) override { m_client->send(op, arguments); }
    void setEventHandler(EventHandler handler) override { m_client->setEventHandler(std::move(handler)); }
    void setDeliverer(Deliverer deliverer) override { m_client->setDeliverer(std::move(deliverer)); }

    SessionClient& client() { return *m_client; }

private:
    std::shared_ptr<SessionClient> m_client;
};
