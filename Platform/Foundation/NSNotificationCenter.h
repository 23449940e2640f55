#pragma once

#include "NSNotification.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class DispatchQueue;

// Delivers posted notifications to the registrations whose name and object match, in registration
// order, on the posting thread (or asynchronously on the queue a block registration asked for).
// Observers are held weakly: a target whose object is gone is skipped and dropped, and a block
// registration lasts as long as its token is kept (or until the token is removed). Thread-safe;
// delivery happens outside the centre's lock, so observers may register, remove or post meanwhile.
class NSNotificationCenter : public NSObject {
public:
    using Block = std::function<void(const std::shared_ptr<NSNotification>&)>;

    static std::shared_ptr<NSNotificationCenter> defaultCenter();

    // No name matches every name; no object matches every object. Keep the returned token.
    NSObjectRef addObserverForName(std::optional<NSNotificationName> name, const NSObjectRef& object,
        std::shared_ptr<DispatchQueue> queue, Block block);
    // The observer receives the notification through its action name (e.g. "received:").
    void addObserver(const NSObjectRef& observer, std::string selector, std::optional<NSNotificationName> name,
        const NSObjectRef& object);

    // Removes every registration of the observer or token.
    void removeObserver(const NSObject* observer);
    // Removes the observer's registrations for the name (none: any) and object (nullptr: any).
    void removeObserver(
        const NSObject* observer, const std::optional<NSNotificationName>& name, const NSObject* object);

    void postNotification(const std::shared_ptr<NSNotification>& notification);
    void postNotificationName(const NSNotificationName& name, const NSObjectRef& object = nullptr,
        std::optional<Dictionary> userInfo = std::nullopt);

private:
    struct Registration {
        const NSObject* observerAddress;
        std::weak_ptr<NSObject> observer;
        std::string selector;
        Block block;
        std::shared_ptr<DispatchQueue> queue;
        std::optional<NSNotificationName> name;
        const NSObject* objectAddress;
        std::weak_ptr<NSObject> object;
    };

    std::mutex m_mutex;
    std::vector<Registration> m_registrations;
};
