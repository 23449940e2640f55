#pragma once

#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CFNotificationCenter;
using CFNotificationCenterRef = CFNotificationCenter*;
using CFNotificationName = std::string;
using CFNotificationCallback = void (*)(CFNotificationCenterRef center, void* observer, const CFNotificationName& name,
    const void* object, const Dictionary* userInfo);

enum CFNotificationSuspensionBehavior {
    CFNotificationSuspensionBehaviorDrop = 1,
    CFNotificationSuspensionBehaviorCoalesce = 2,
    CFNotificationSuspensionBehaviorHold = 3,
    CFNotificationSuspensionBehaviorDeliverImmediately = 4,
};

// The C-style face of the distributed notification centre: observers are opaque pointers with a callback,
// called on the main queue with the name and user info (the object is always null). Lives for the process.
class CFNotificationCenter {
public:
    void addObserver(const void* observer, CFNotificationCallback, const std::optional<CFNotificationName>& name);
    // Removes the observer's registrations for the name (none: every name).
    void removeObserver(const void* observer, const std::optional<CFNotificationName>& name);
    bool post(const CFNotificationName& name, const Dictionary* userInfo);

private:
    struct Registration {
        const void* observer;
        CFNotificationCallback callback;
        std::optional<CFNotificationName> name;
        NSObjectRef token;
    };
    std::mutex m_mutex;
    std::vector<Registration> m_registrations;
};

CFNotificationCenterRef CFNotificationCenterGetDistributedCenter();
void CFNotificationCenterAddObserver(CFNotificationCenterRef, const void* observer, CFNotificationCallback,
    const std::optional<CFNotificationName>& name, const void* object, CFNotificationSuspensionBehavior);
void CFNotificationCenterRemoveObserver(
    CFNotificationCenterRef, const void* observer, const std::optional<CFNotificationName>& name, const void* object);
void CFNotificationCenterRemoveEveryObserver(CFNotificationCenterRef, const void* observer);
void CFNotificationCenterPostNotification(CFNotificationCenterRef, const CFNotificationName& name, const void* object,
    const Dictionary* userInfo, bool deliverImmediately);
