#pragma once

#include "NSNotificationCenter.h"

#include <map>
#include <set>

// How a distributed notification waits while its receiver is suspended. Processes here are never suspended,
// so every behaviour delivers at once; the value is accepted for the callers' sake.
enum class NSNotificationSuspensionBehavior { Drop = 1, Coalesce = 2, Hold = 3, DeliverImmediately = 4 };

// The notification centre shared by the user's processes, through the session: a post reaches every process
// observing the name (this one included), on its main queue. Only names and user-info dictionaries cross;
// the object of a delivered notification is always none. Registration for a name subscribes the process
// with the session; the last removal for a name unsubscribes it. One per process; any thread.
class NSDistributedNotificationCenter : public NSNotificationCenter {
public:
    static std::shared_ptr<NSDistributedNotificationCenter> defaultCenter();

    NSDistributedNotificationCenter();

    void addObserver(const NSObjectRef& observer, std::string selector, std::optional<NSNotificationName> name,
        const NSObjectRef& object = nullptr,
        NSNotificationSuspensionBehavior = NSNotificationSuspensionBehavior::Coalesce);
    NSObjectRef addObserverForName(std::optional<NSNotificationName> name, const NSObjectRef& object,
        std::shared_ptr<DispatchQueue> queue, Block block);

    void removeObserver(const NSObject* observer);
    void removeObserver(
        const NSObject* observer, const std::optional<NSNotificationName>& name, const NSObject* object);

    // Sends the notification to every observing process; false when the session is unreachable.
    bool postNotificationName(const NSNotificationName& name, std::optional<Dictionary> userInfo = std::nullopt,
        bool deliverImmediately = false);

private:
    void subscribe(const NSObject* observer, const std::optional<NSNotificationName>& name);
    void receive(const Dictionary& payload);

    std::mutex m_namesMutex;
    // Per name, the observers (by address; tokens for block registrations) registered for it.
    std::map<NSNotificationName, std::multiset<const NSObject*>> m_names;
    std::shared_ptr<void> m_listener;
};
