#include "TargetAction.h"

namespace TargetAction {

namespace {

    // The receiver of an action sent without a target. Nobody answers until an application routes such
    // actions up its responder chain.
    NSObjectRef receiverOfNilTargetedAction(const std::string&) { return nullptr; }

}

NSObjectRef receiver(const std::string& action, const NSObjectRef& target)
{
    if (action.empty())
        return nullptr;
    if (target)
        return target->respondsToSelector(action) ? target : nullptr;
    return receiverOfNilTargetedAction(action);
}

bool send(const std::string& action, const NSObjectRef& target, const NSObjectRef& sender)
{
    auto object = receiver(action, target);
    return object && object->performSelector(action, sender);
}

}
