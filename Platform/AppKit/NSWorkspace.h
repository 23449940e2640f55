#pragma once

#include "NSNotificationCenter.h"
#include "NSObject.h"

#include <memory>

inline const NSNotificationName NSWorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";

// The shared workspace: for now only its own notification centre, on which machine events such as
// waking from sleep are posted. One per process; usable from any thread.
class NSWorkspace : public NSObject {
public:
    static std::shared_ptr<NSWorkspace> sharedWorkspace();

    NSWorkspace();

    const std::shared_ptr<NSNotificationCenter>& notificationCenter() const { return m_notificationCenter; }

    // Posts NSWorkspaceDidWakeNotification as the system does when the machine wakes.
    void postDidWakeForTesting();

private:
    std::shared_ptr<NSNotificationCenter> m_notificationCenter;
};
