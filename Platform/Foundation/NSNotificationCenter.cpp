/*
 * Keeps a mutex-guarded list of registrations and delivers posted notifications to the matching
 * ones. Block observers are represented by a token, selector observers by the object itself; the
 * list refers to both weakly, so a registration ends with its observer. Posting collects the
 * matches under the lock and calls them after releasing it, which lets observers add, remove or
 * post from inside a callback.
 */
#include "NSNotificationCenter.h"

#include "DispatchQueue.h"
#include "Selector.h"

namespace {

// What a block registration hands back; releasing it ends the registration.
class NotificationObserverToken : public NSObject {
public:
    explicit NotificationObserverToken(std::weak_ptr<NSNotificationCenter> center)
        : m_center(std::move(center))
    {
    }
    ~NotificationObserverToken() override
    {
        // Weak references to the token have already expired here, so the registration is found by
        // its raw address.
        if (auto center = m_center.lock())
            center->removeObserver(this);
    }

private:
    // Weak, so that an outstanding token does not keep the center alive.
    std::weak_ptr<NSNotificationCenter> m_center;
};

} // namespace

std::shared_ptr<NSNotificationCenter> NSNotificationCenter::defaultCenter()
{
    static const auto center = std::make_shared<NSNotificationCenter>();
    return center;
}

NSObjectRef NSNotificationCenter::addObserverForName(std::optional<NSNotificationName> name, const NSObjectRef& object,
    std::shared_ptr<DispatchQueue> queue, Block block)
{
    // shared_from_this() needs a center that is owned by a shared_ptr, as defaultCenter()
    // provides.
    auto token = std::make_shared<NotificationObserverToken>(
        std::static_pointer_cast<NSNotificationCenter>(shared_from_this()));
    // Without a block nothing is registered, but the caller still gets a token it can hold and
    // release.
    if (!block)
        return token;
    std::lock_guard lock(m_mutex);
    // The caller must keep the returned token, because the list does not own it.
    m_registrations.push_back(
        { token.get(), token, {}, std::move(block), std::move(queue), std::move(name), object.get(), object });
    return token;
}

void NSNotificationCenter::addObserver(const NSObjectRef& observer, std::string selector,
    std::optional<NSNotificationName> name, const NSObjectRef& object)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    // The null block marks this as a selector registration; postNotification chooses the kind of
    // call by it.
    m_registrations.push_back(
        { observer.get(), observer, std::move(selector), nullptr, nullptr, std::move(name), object.get(), object });
}

void NSNotificationCenter::removeObserver(const NSObject* observer)
{
    // Declared before the lock and so destroyed after it is released: freeing a block may release
    // captured objects whose destructors call back into the center.
    std::vector<Registration> removed;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_registrations, [&](Registration& registration) {
        if (registration.observerAddress != observer)
            return false;
        removed.push_back(std::move(registration));
        return true;
    });
}

void NSNotificationCenter::removeObserver(
    const NSObject* observer, const std::optional<NSNotificationName>& name, const NSObject* object)
{
    std::vector<Registration> removed;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_registrations, [&](Registration& registration) {
        // A null name or object matches everything. A given name removes only registrations made
        // for that very name, not those made for all names.
        if (registration.observerAddress != observer || (name && registration.name != name)
            || (object && registration.objectAddress != object))
            return false;
        removed.push_back(std::move(registration));
        return true;
    });
}

void NSNotificationCenter::postNotification(const std::shared_ptr<NSNotification>& notification)
{
    if (!notification)
        return;
    struct Delivery {
        NSObjectRef observer;
        std::string selector;
        Block block;
        std::shared_ptr<DispatchQueue> queue;
    };
    std::vector<Delivery> deliveries;
    // Both lists outlive the locked scope below, so observers and blocks are released without
    // holding the mutex.
    std::vector<Registration> dropped;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_registrations, [&](Registration& registration) {
            if (!registration.observer.expired())
                return false;
            dropped.push_back(std::move(registration));
            return true;
        });
        for (auto& registration : m_registrations) {
            if (registration.name && *registration.name != notification->name())
                continue;
            // A registration without an object accepts every poster. The expiry test matters
            // because a new object may be allocated at the address of a destroyed one and would
            // otherwise match.
            if (registration.objectAddress
                && (registration.objectAddress != notification->object().get() || registration.object.expired()))
                continue;
            // The strong reference keeps the observer alive until its delivery has been made, even
            // if its owner lets go meanwhile.
            auto observer = registration.observer.lock();
            if (!observer)
                continue;
            deliveries.push_back(
                { std::move(observer), registration.selector, registration.block, registration.queue });
        }
    }
    // Calls follow registration order. An observer removed by an earlier callback in this loop is
    // still called, as its delivery was already collected. Selectors and blocks without a queue
    // run on the posting thread before this method returns; queued blocks capture their own copy
    // of the block and the notification, as they may run later.
    for (auto& delivery : deliveries) {
        if (!delivery.block)
            delivery.observer->performSelector(delivery.selector, notification);
        else if (delivery.queue)
            delivery.queue->async([block = delivery.block, notification] { block(notification); });
        else
            delivery.block(notification);
    }
}

void NSNotificationCenter::postNotificationName(
    const NSNotificationName& name, const NSObjectRef& object, std::optional<Dictionary> userInfo)
{
    postNotification(std::make_shared<NSNotification>(name, object, std::move(userInfo)));
}
