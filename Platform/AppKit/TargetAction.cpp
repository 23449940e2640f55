/*
 * Forwards action lookup and sending to the shared application, which does the search for a
 * receiver.
 */
#include "TargetAction.h"

#include "NSApplication.h"

namespace TargetAction {

NSObjectRef receiver(const std::string& action, const NSObjectRef& target)
{
    // An empty name has no receiver, so the application is not asked.
    if (action.empty())
        return nullptr;
    return NSApplication::sharedApplication()->targetForAction(action, target, nullptr);
}

bool send(const std::string& action, const NSObjectRef& target, const NSObjectRef& sender)
{
    return NSApplication::sharedApplication()->sendAction(action, target, sender);
}

}
