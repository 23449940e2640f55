#pragma once

#include "NSEvent.h"
#include "NSObject.h"

#include <cstdint>
#include <memory>
#include <string_view>

using NSInteger = std::int64_t;

// A link of the responder chain: receives events and action names and passes on what it does not handle to
// its next responder. Views, view controllers, windows, window controllers and the application are
// responders. The next responder is held weakly. Main thread.
class NSResponder : public NSObject {
public:
    // Views and windows answer their natural successor unless one was set explicitly.
    virtual std::shared_ptr<NSResponder> nextResponder() const { return m_nextResponder.lock(); }
    virtual void setNextResponder(const std::shared_ptr<NSResponder>& responder) { m_nextResponder = responder; }

    virtual bool acceptsFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return true; }
    virtual bool resignFirstResponder() { return true; }

    // Each passes the event to the next responder unless overridden.
    virtual void mouseDown(const NSEventRef&);
    virtual void mouseUp(const NSEventRef&);
    virtual void mouseDragged(const NSEventRef&);
    virtual void rightMouseDown(const NSEventRef&);
    virtual void rightMouseUp(const NSEventRef&);
    virtual void otherMouseDown(const NSEventRef&);
    virtual void otherMouseUp(const NSEventRef&);
    virtual void mouseMoved(const NSEventRef&);
    virtual void mouseEntered(const NSEventRef&);
    virtual void mouseExited(const NSEventRef&);
    virtual void keyDown(const NSEventRef&);
    virtual void keyUp(const NSEventRef&);
    virtual void flagsChanged(const NSEventRef&);
    virtual void scrollWheel(const NSEventRef&);

    // Sends the action to this responder when it answers it, else to the next one up the chain. False when
    // nobody in the chain answers.
    virtual bool tryToPerform(std::string_view action, const NSObjectRef& sender);
    // The responder in the chain from this one that answers the action, or nullptr.
    std::shared_ptr<NSObject> targetInChainForAction(std::string_view action);

private:
    void forward(const NSEventRef&, void (NSResponder::*method)(const NSEventRef&));

    std::weak_ptr<NSResponder> m_nextResponder;
};
