/*
 * Turns mouse events on an enabled control into a focus change and an action message, then passes
 * them on even when the control is disabled.
 */
#include "QZControl.h"

#include "NSApplication.h"
#include "NSWindow.h"

QZControl::QZControl(NSRect frame)
    : NSControl(frame)
{
}

void QZControl::mouseDown(const NSEventRef& event)
{
    if (isEnabled()) {
        if (auto window = this->window())
            window->makeFirstResponder(std::static_pointer_cast<NSResponder>(shared_from_this()));
    }
    NSControl::mouseDown(event);
}

void QZControl::mouseUp(const NSEventRef& event)
{
    // The action is optional, so its presence is tested before its text.
    if (isEnabled() && action() && !action()->empty())
        NSApplication::sharedApplication()->sendAction(*action(), target(), shared_from_this());
    NSControl::mouseUp(event);
}
