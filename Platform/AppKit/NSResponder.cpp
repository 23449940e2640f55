/*
 * Walks the responder chain in two ways: events are handed from link to link until an override
 * keeps them, and action names are matched against what each responder answers. Both follow
 * nextResponder(), which is virtual, so a subclass can choose its own successor. An event that
 * reaches the end of the chain is dropped silently.
 */
#include "NSResponder.h"

// Calling a virtual method through a member pointer still dispatches on the next responder's real
// type, so its override runs. If it has none, the default there forwards again, one link further.
void NSResponder::forward(const NSEventRef& event, void (NSResponder::*method)(const NSEventRef&))
{
    if (auto next = nextResponder())
        ((*next).*method)(event);
}

void NSResponder::mouseDown(const NSEventRef& event) { forward(event, &NSResponder::mouseDown); }
void NSResponder::mouseUp(const NSEventRef& event) { forward(event, &NSResponder::mouseUp); }
void NSResponder::mouseDragged(const NSEventRef& event) { forward(event, &NSResponder::mouseDragged); }
void NSResponder::rightMouseDown(const NSEventRef& event) { forward(event, &NSResponder::rightMouseDown); }
void NSResponder::rightMouseUp(const NSEventRef& event) { forward(event, &NSResponder::rightMouseUp); }
void NSResponder::otherMouseDown(const NSEventRef& event) { forward(event, &NSResponder::otherMouseDown); }
void NSResponder::otherMouseUp(const NSEventRef& event) { forward(event, &NSResponder::otherMouseUp); }
void NSResponder::mouseMoved(const NSEventRef& event) { forward(event, &NSResponder::mouseMoved); }
void NSResponder::mouseEntered(const NSEventRef& event) { forward(event, &NSResponder::mouseEntered); }
void NSResponder::mouseExited(const NSEventRef& event) { forward(event, &NSResponder::mouseExited); }
void NSResponder::keyDown(const NSEventRef& event) { forward(event, &NSResponder::keyDown); }
void NSResponder::keyUp(const NSEventRef& event) { forward(event, &NSResponder::keyUp); }
void NSResponder::flagsChanged(const NSEventRef& event) { forward(event, &NSResponder::flagsChanged); }
void NSResponder::scrollWheel(const NSEventRef& event) { forward(event, &NSResponder::scrollWheel); }

// The first responder that answers the action settles the result: a false from performSelector is
// returned as it is, without trying further up. The recursive call is virtual, so an override
// higher in the chain takes over from there.
bool NSResponder::tryToPerform(std::string_view action, const NSObjectRef& sender)
{
    if (respondsToSelector(action))
        return performSelector(action, sender);
    if (auto next = nextResponder())
        return next->tryToPerform(action, sender);
    return false;
}

// Finds the target without performing the action, starting with this responder itself. This object
// must already be owned by a shared_ptr, or shared_from_this() throws. The chain must have no
// cycle, because the loop ends at a match or at a null successor.
std::shared_ptr<NSObject> NSResponder::targetInChainForAction(std::string_view action)
{
    for (std::shared_ptr<NSResponder> responder = std::static_pointer_cast<NSResponder>(shared_from_this()); responder;
         responder = responder->nextResponder()) {
        if (responder->respondsToSelector(action))
            return responder;
    }
    return nullptr;
}
