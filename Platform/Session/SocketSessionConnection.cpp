/*
 * Every call first looks for a connected client through usableClient, which connects again when
 * the line has broken and then repeats the remembered registration and subscriptions on the new
 * client. Before that, request and send note in remember whatever such a repeat will need. The
 * closed handler installed by watch takes the same way from a thread of its own, so a break is
 * mended even when nobody asks. One mutex guards the client, the handlers and the remembered
 * state, and it stays held through the whole reconnect.
 */
#include "SocketSessionConnection.h"

#include "SystemLog.h"

#include <thread>

namespace {

// Failures that say the request did not reach the session (or its answer did not come back).
bool isUnreached(const SessionResult& result)
{
    // A refusal by the session, such as "alreadyRunning", is not among these codes and so goes
    // back to the caller without noteUnreached.
    return result.error == "disconnected" || result.error == "connectionLost" || result.error == "timeout"
        || result.error == "sessionUnavailable" || result.error == "sessionEnded";
}

} // namespace

std::shared_ptr<SocketSessionConnection> SocketSessionConnection::connect(SessionClient::Options options)
{
    auto client = SessionClient::connect(options);
    if (!client)
        return nullptr;
    auto connection = std::make_shared<SocketSessionConnection>(client, options);
    // Must wait until the shared_ptr exists: inside the constructor weak_from_this would still be
    // empty and the closed handler would do nothing.
    connection->watch(client);
    return connection;
}

SocketSessionConnection::SocketSessionConnection(std::shared_ptr<SessionClient> client, SessionClient::Options options)
    : m_options(options)
    , m_client(std::move(client))
{
}

// A line that breaks is mended at once (on a thread of its own), so that this process is known to the
// session again before anyone asks for it.
void SocketSessionConnection::watch(const std::shared_ptr<SessionClient>& client)
{
    std::weak_ptr<SocketSessionConnection> weakThis = weak_from_this();
    // The client keeps this handler and the connection keeps the client, so a strong pointer here
    // would hold both in a cycle.
    client->setClosedHandler([weakThis] {
        auto self = weakThis.lock();
        if (!self)
            return;
        std::thread([self] { self->usableClient(); }).detach();
    });
}

std::shared_ptr<SessionClient> SocketSessionConnection::usableClient()
{
    // A second thread that meets the broken line waits here, then finds the client already
    // replaced and returns it without connecting twice.
    std::lock_guard lock(m_mutex);
    if (m_client && m_client->isConnected())
        return m_client;
    if (m_ended)
        return nullptr;
    if (m_client && m_client->sessionEnded()) {
        m_ended = true;
        return nullptr;
    }
    NSLog("platform-session: the line to the session broke; connecting again");
    auto client = SessionClient::connect(m_options);
    // m_ended stays false on this path, so the next call tries to connect again.
    if (!client) {
        NSLog("platform-session: the session cannot be reached again");
        return nullptr;
    }
    // Set before the registration is repeated, because events can come in answer to it.
    client->setEventHandler(m_handler);
    client->setDeliverer(m_deliverer);
    // What the session knew of this process, told again before anything else.
    if (m_registration) {
        // Goes straight to the new client: this object's own request would lock m_mutex a second
        // time.
        if (auto result = client->request("registerRunning", *m_registration); !result.ok())
            NSLog("platform-session: the registration was refused after reconnecting: " + result.error);
    }
    for (auto& name : m_subscriptions)
        client->request("subscribe", { { "name", Value(name) } });
    m_client = client;
    watch(client);
    if (auto handler = m_handler) {
        if (m_deliverer)
            m_deliverer([handler] { handler("sessionReconnected", {}); });
        else
            handler("sessionReconnected", {});
    }
    return client;
}

// Called before the line is checked, so a subscription made on a broken line is already in the set
// that usableClient repeats.
void SocketSessionConnection::remember(const std::string& op, const Dictionary& arguments)
{
    std::lock_guard lock(m_mutex);
    auto name = [&] {
        auto found = arguments.find("name");
        return found == arguments.end() ? std::string() : found->second.toString().value_or("");
    };
    if (op == "registerRunning")
        m_registration = arguments;
    else if (op == "unregisterRunning")
        m_registration.reset();
    else if (op == "subscribe" && !name().empty())
        m_subscriptions.insert(name());
    else if (op == "unsubscribe")
        m_subscriptions.erase(name());
}

SessionResult SocketSessionConnection::request(const std::string& op, const Dictionary& arguments)
{
    remember(op, arguments);
    auto client = usableClient();
    auto result = client ? client->request(op, arguments)
                         : SessionResult::failure(isUsable() ? "sessionUnavailable" : "sessionEnded");
    // Nothing was sent on a line found broken: the request goes again on the mended one.
    if (result.error == "disconnected") {
        // Tried once more at most. After "connectionLost" or "timeout" the session may have
        // carried the operation out, and sending it again could do it twice.
        if ((client = usableClient()))
            result = client->request(op, arguments);
    }
    if (isUnreached(result))
        noteUnreached();
    return result;
}

void SocketSessionConnection::send(const std::string& op, const Dictionary& arguments)
{
    remember(op, arguments);
    auto client = usableClient();
    // A send that fails while the client is still connected is not repeated; only a broken line
    // earns the second attempt.
    if (client && !client->send(op, arguments) && !client->isConnected()) {
        if ((client = usableClient()))
            client->send(op, arguments);
    }
    if (!client)
        noteUnreached();
}

std::optional<SessionConnection::ApplicationsByIdentifier> SocketSessionConnection::applicationsWithIdentifiers(
    const std::vector<std::string>& bundleIdentifiers)
{
    auto client = usableClient();
    std::string error;
    auto answers = client ? m_applicationLookups.lookup(bundleIdentifiers, client, error) : std::nullopt;
    // No line, or one found broken before anything was sent: asked as any request, on a mended line.
    if (!client || error == "disconnected")
        return SessionConnection::applicationsWithIdentifiers(bundleIdentifiers);
    // An error left empty matches none of the codes, so a lookup that succeeded passes through.
    if (isUnreached(SessionResult::failure(error)))
        noteUnreached();
    return answers;
}

void SocketSessionConnection::setEventHandler(EventHandler handler)
{
    std::lock_guard lock(m_mutex);
    // Kept as well as passed on, since usableClient has to give the same handler to each client it
    // makes later.
    m_handler = handler;
    m_client->setEventHandler(std::move(handler));
}

void SocketSessionConnection::setDeliverer(Deliverer deliverer)
{
    std::lock_guard lock(m_mutex);
    m_deliverer = deliverer;
    m_client->setDeliverer(std::move(deliverer));
}

bool SocketSessionConnection::isUsable()
{
    std::lock_guard lock(m_mutex);
    if (!m_ended && m_client && !m_client->isConnected() && m_client->sessionEnded())
        m_ended = true;
    return !m_ended;
}

SessionClient& SocketSessionConnection::client()
{
    // The reference holds only until usableClient puts another client in place, so fetch it anew
    // rather than keep it.
    std::lock_guard lock(m_mutex);
    return *m_client;
}
