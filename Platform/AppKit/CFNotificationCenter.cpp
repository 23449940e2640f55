/*
 * Adapts C callbacks with opaque observer pointers to the distributed notification centre. Each
 * registration wraps its callback in a closure and keeps the returned token, which is the handle
 * needed to unregister it later. The free functions forward to the centre and do nothing when it
 * is null.
 */
#include "CFNotificationCenter.h"

#include "NSDistributedNotificationCenter.h"

void CFNotificationCenter::addObserver(
    const void* observer, CFNotificationCallback callback, const std::optional<CFNotificationName>& name)
{
    if (!callback)
        return;
    // The raw pointer stays valid in the closure because the shared centre is never deleted.
    auto* self = this;
    auto token = NSDistributedNotificationCenter::defaultCenter()->addObserverForName(
        name, nullptr, nullptr, [self, observer, callback](const std::shared_ptr<NSNotification>& notification) {
            auto& userInfo = notification->userInfo();
            // The user info pointer refers into the notification, so a callback that needs the
            // data later must copy it.
            callback(self, const_cast<void*>(observer), notification->name(), nullptr, userInfo ? &*userInfo : nullptr);
        });
    std::lock_guard lock(m_mutex);
    // Duplicates are not merged: adding the same observer twice stores two registrations, and one
    // matching removal drops both.
    m_registrations.push_back({ observer, callback, name, token });
}

void CFNotificationCenter::removeObserver(const void* observer, const std::optional<CFNotificationName>& name)
{
    // Copies hold the tokens alive until they are unregistered, which happens after the lock is
    // released.
    std::vector<Registration> removed;
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_registrations, [&](Registration& registration) {
            // A given name matches only registrations made with that name. One made for every name
            // survives removal of "A" and goes only when no name is given.
            if (registration.observer != observer || (name && registration.name != name))
                return false;
            removed.push_back(registration);
            return true;
        });
    }
    for (auto& registration : removed)
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(registration.token.get());
}

bool CFNotificationCenter::post(const CFNotificationName& name, const Dictionary* userInfo)
{
    return NSDistributedNotificationCenter::defaultCenter()->postNotificationName(
        name, userInfo ? std::optional<Dictionary>(*userInfo) : std::nullopt, true);
}

CFNotificationCenterRef CFNotificationCenterGetDistributedCenter()
{
    // Created on first use and kept for the life of the process, as the closures in addObserver
    // rely on.
    static CFNotificationCenter* center = new CFNotificationCenter;
    return center;
}

void CFNotificationCenterAddObserver(CFNotificationCenterRef center, const void* observer,
    CFNotificationCallback callback, const std::optional<CFNotificationName>& name, const void*,
    CFNotificationSuspensionBehavior)
{
    if (center)
        center->addObserver(observer, callback, name);
}

void CFNotificationCenterRemoveObserver(
    CFNotificationCenterRef center, const void* observer, const std::optional<CFNotificationName>& name, const void*)
{
    if (center)
        center->removeObserver(observer, name);
}

void CFNotificationCenterRemoveEveryObserver(CFNotificationCenterRef center, const void* observer)
{
    if (center)
        center->removeObserver(observer, std::nullopt);
}

void CFNotificationCenterPostNotification(
    CFNotificationCenterRef center, const CFNotificationName& name, const void*, const Dictionary* userInfo, bool)
{
    if (center)
        center->post(name, userInfo);
}
