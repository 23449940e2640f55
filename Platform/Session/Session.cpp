/*
 * Holds the process's shared session connection and spreads its events to the registered
 * listeners. The connection is made on first use and wired so that events pass through the main
 * queue into dispatch, which picks listeners by event name. Connection, timeout and listener list
 * sit in one registry behind a mutex, which is released before listeners or requests run.
 */
#include "Session.h"

#include "DispatchQueue.h"
#include "SocketSessionConnection.h"

#include <map>
#include <mutex>
#include <vector>

namespace {

struct ListenerRecord {
    std::string event;
    Session::Listener listener;
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<SessionConnection> connection;
    bool installedByTest { false };
    double requestTimeout { SessionClient::Options {}.requestTimeout };
    // Weak, because the token returned by addListener is the owner: letting go of it ends the
    // registration, and the next dispatch removes the dead entry.
    std::vector<std::weak_ptr<ListenerRecord>> listeners;
};

Registry& registry()
{
    // Never freed, so code that still runs while the process exits finds it intact.
    static Registry* instance = new Registry;
    return *instance;
}

void dispatch(const std::string& event, const Dictionary& payload)
{
    // Strong references keep the matching records alive until they are called, outside the lock,
    // so a listener may itself add listeners or make requests.
    std::vector<std::shared_ptr<ListenerRecord>> matching;
    {
        auto& shared = registry();
        std::lock_guard lock(shared.mutex);
        std::erase_if(shared.listeners, [](auto& weak) { return weak.expired(); });
        for (auto& weak : shared.listeners) {
            if (auto record = weak.lock(); record && record->event == event)
                matching.push_back(record);
        }
    }
    for (auto& record : matching)
        record->listener(payload);
}

void attach(SessionConnection& connection)
{
    connection.setDeliverer([](std::function<void()> work) { DispatchQueue::main()->async(std::move(work)); });
    connection.setEventHandler(dispatch);
}

} // namespace

std::shared_ptr<SessionConnection> Session::current()
{
    auto& shared = registry();
    // Held while connecting too, so that two threads asking at once end up with one connection.
    std::lock_guard lock(shared.mutex);
    if (!shared.connection && !shared.installedByTest) {
        if (auto connection = SocketSessionConnection::connect({ .requestTimeout = shared.requestTimeout })) {
            attach(*connection);
            shared.connection = std::move(connection);
        } else {
            SessionConnection::noteUnreached();
        }
    }
    return shared.connection;
}

void Session::setRequestTimeout(double seconds)
{
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.requestTimeout = seconds;
}

void Session::setCurrent(std::shared_ptr<SessionConnection> connection)
{
    // Declared outside the locked block so that the old connection, if this was its last owner, is
    // destroyed after the mutex is released.
    std::shared_ptr<SessionConnection> previous;
    {
        auto& shared = registry();
        std::lock_guard lock(shared.mutex);
        previous = std::move(shared.connection);
        if (connection)
            attach(*connection);
        shared.connection = std::move(connection);
        shared.installedByTest = shared.connection != nullptr;
    }
    // Someone may still hold the replaced connection; without its handler, new events on it no
    // longer reach the listeners.
    if (previous)
        previous->setEventHandler(nullptr);
}

SessionResult Session::request(const std::string& op, const Dictionary& arguments)
{
    auto connection = current();
    if (!connection)
        return SessionResult::failure("sessionUnavailable");
    return connection->request(op, arguments);
}

void Session::send(const std::string& op, const Dictionary& arguments)
{
    if (auto connection = current())
        connection->send(op, arguments);
}

std::shared_ptr<void> Session::addListener(const std::string& event, Listener listener)
{
    auto record = std::make_shared<ListenerRecord>(ListenerRecord { event, std::move(listener) });
    auto& shared = registry();
    std::lock_guard lock(shared.mutex);
    shared.listeners.push_back(record);
    return record;
}

// Listeners for "openURL" have to be added before this call, since dispatch keeps nothing for
// later ones. Two launch URLs give two dispatches, each carrying one under "url".
bool Session::registerRunningApplication(
    const std::string& bundleIdentifier, const std::string& name, const std::string& bundlePath)
{
    auto result = request("registerRunning",
        { { "bundleIdentifier", Value(bundleIdentifier) }, { "name", Value(name) }, { "bundlePath", Value(bundlePath) },
            { "takesLaunchURLs", Value(true) } });
    if (!result.ok())
        return false;
    // The URLs of the launch reach the listeners now, ahead of anything the main queue holds.
    if (auto* urls = result.value.find("urls"); urls && urls->array()) {
        for (auto& url : *urls->array())
            dispatch("openURL", { { "url", url } });
    }
    return true;
}
