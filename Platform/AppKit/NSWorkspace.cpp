#include "NSWorkspace.h"

std::shared_ptr<NSWorkspace> NSWorkspace::sharedWorkspace()
{
    static const auto workspace = std::make_shared<NSWorkspace>();
    return workspace;
}

NSWorkspace::NSWorkspace()
    : m_notificationCenter(std::make_shared<NSNotificationCenter>())
{
}

void NSWorkspace::postDidWakeForTesting()
{
    m_notificationCenter->postNotificationName(NSWorkspaceDidWakeNotification, shared_from_this());
}
