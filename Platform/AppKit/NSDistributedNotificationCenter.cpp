/*
 * Carries notifications between processes by way of the session. A post only sends a request;
 * deliveries arrive through the session listener, and receive passes them to the inherited centre,
 * which reaches the observers. m_names records which observers hold each name, so that the session
 * is told to unsubscribe once a name has none left.
 */
#include "NSDistributedNotificationCenter.h"

#include "Session.h"

std::shared_ptr<NSDistributedNotificationCenter> NSDistributedNotificationCenter::defaultCenter()
{
    static const auto center = std::make_shared<NSDistributedNotificationCenter>();
    return center;
}

NSDistributedNotificationCenter::NSDistributedNotificationCenter()
{
    // The centre lives for the process; the listener captures no owner.
    auto* self = this;
    m_listener = Session::addListener("notification", [self](const Dictionary& payload) { self->receive(payload); });
}

void NSDistributedNotificationCenter::receive(const Dictionary& payload)
{
    // A payload without a usable name is dropped, while a userInfo that is not a dictionary is
    // left out and the notification is still delivered.
    auto name = payload.count("name") ? payload.at("name").toString() : std::nullopt;
    if (!name)
        return;
    std::optional<Dictionary> userInfo;
    if (auto found = payload.find("userInfo"); found != payload.end() && found->second.dictionary())
        userInfo = *found->second.dictionary();
    // The base version is named explicitly: this class's own postNotificationName would send the
    // notification back to the session.
    NSNotificationCenter::postNotificationName(*name, nullptr, std::move(userInfo));
}

void NSDistributedNotificationCenter::subscribe(const NSObject* observer, const std::optional<NSNotificationName>& name)
{
    // Observing every name would mean every notification of every process; only named registrations
    // subscribe with the session.
    if (!name)
        return;
    {
        // The lock covers only m_names and is released before the session is asked.
        std::lock_guard lock(m_namesMutex);
        m_names[*name].insert(observer);
    }
    Session::request("subscribe", { { "name", Value(*name) } });
}

void NSDistributedNotificationCenter::addObserver(const NSObjectRef& observer, std::string selector,
    std::optional<NSNotificationName> name, const NSObjectRef& object, NSNotificationSuspensionBehavior)
{
    NSNotificationCenter::addObserver(observer, std::move(selector), name, object);
    subscribe(observer.get(), name);
}

NSObjectRef NSDistributedNotificationCenter::addObserverForName(std::optional<NSNotificationName> name,
    const NSObjectRef& object, std::shared_ptr<DispatchQueue> queue, Block block)
{
    auto token = NSNotificationCenter::addObserverForName(name, object, std::move(queue), std::move(block));
    // The token's address is the key, so passing the token to removeObserver later finds this
    // registration in m_names.
    subscribe(token.get(), name);
    return token;
}

void NSDistributedNotificationCenter::removeObserver(const NSObject* observer)
{
    removeObserver(observer, std::nullopt, nullptr);
}

void NSDistributedNotificationCenter::removeObserver(
    const NSObject* observer, const std::optional<NSNotificationName>& name, const NSObject* object)
{
    NSNotificationCenter::removeObserver(observer, name, object);
    std::vector<NSNotificationName> unused;
    {
        std::lock_guard lock(m_namesMutex);
        // Without a name the observer is taken out of every name. With A and B on one name,
        // removing A keeps the name; removing B then empties it and puts it on the list to
        // unsubscribe.
        for (auto it = m_names.begin(); it != m_names.end();) {
            if (!name || it->first == *name)
                it->second.erase(observer);
            if (it->second.empty()) {
                unused.push_back(it->first);
                it = m_names.erase(it);
            } else
                ++it;
        }
    }
    for (auto& unusedName : unused)
        Session::request("unsubscribe", { { "name", Value(unusedName) } });
}

bool NSDistributedNotificationCenter::postNotificationName(
    const NSNotificationName& name, std::optional<Dictionary> userInfo, bool)
{
    Dictionary arguments { { "name", Value(name) } };
    if (userInfo)
        arguments["userInfo"] = Value(*userInfo);
    return Session::request("postNotification", arguments).ok();
}
