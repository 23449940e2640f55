#pragma once

#include "ApplicationLookupCache.h"
#include "SessionClient.h"
#include "SessionConnection.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>

// The session reached through the daemon: a SessionConnection over a SessionClient that outlives the
// daemon. When the line breaks without the daemon saying that the session ends (it crashed, or gave way to
// another daemon), the connection connects again at once, starting the daemon when none runs, and restores
// what this process had told the session: its registration as a running application and its distributed
// notification subscriptions; then it sends the event "sessionReconnected". A request that found the line
// broken is sent again on the new one; a request that was sent and then lost its reply is reported as
// failed ("connectionLost"), never as done. Application lookups are kept while the session's applications
// folders are unchanged (ApplicationLookupCache). Any thread.
class SocketSessionConnection : public SessionConnection, public std::enable_shared_from_this<SocketSessionConnection> {
public:
    // Connects (starting the daemon when needed); nullptr when the session cannot be reached.
    static std::shared_ptr<SocketSessionConnection> connect(SessionClient::Options = {});

    SocketSessionConnection(std::shared_ptr<SessionClient>, SessionClient::Options);

    SessionResult request(const std::string& op, const Dictionary& arguments = {}) override;
    void send(const std::string& op, const Dictionary& arguments) override;
    void setEventHandler(EventHandler) override;
    void setDeliverer(Deliverer) override;
    std::optional<ApplicationsByIdentifier> applicationsWithIdentifiers(
        const std::vector<std::string>& bundleIdentifiers) override;

    // False once the session has ended on purpose, or could not be reached again after the line broke.
    bool isUsable();
    SessionClient& client();

private:
    void watch(const std::shared_ptr<SessionClient>&);
    // The client to talk on, connected again when its line broke; nullptr when there is none.
    std::shared_ptr<SessionClient> usableClient();
    void remember(const std::string& op, const Dictionary& arguments);

    SessionClient::Options m_options;
    std::mutex m_mutex; // held while connecting again, so that one thread does it
    std::shared_ptr<SessionClient> m_client;
    bool m_ended { false };
    EventHandler m_handler;
    Deliverer m_deliverer;
    std::optional<Dictionary> m_registration;
    std::set<std::string> m_subscriptions;
    ApplicationLookupCache m_applicationLookups;
};
