/*
 * Turns a press and a release within the bounds into one of three window actions, and paints the
 * button as a filled disc. The release goes through performClick, so it meets the same enabled and
 * window checks as a direct call.
 */
#include "NSTitlebarButton.h"

#include "NSBezierPath.h"
#include "NSColor.h"

NSTitlebarButton::NSTitlebarButton(NSWindowButton kind, NSRect frame)
    : NSView(frame)
    , m_kind(kind)
{
}

void NSTitlebarButton::performClick(const NSObjectRef& sender)
{
    auto window = this->window();
    if (!m_enabled || !window)
        return;
    switch (m_kind) {
    case NSWindowButton::closeButton:
        window->performClose(sender);
        break;
    case NSWindowButton::miniaturizeButton:
        window->performMiniaturize(sender);
        break;
    case NSWindowButton::zoomButton:
        window->performZoom(sender);
        break;
    }
}

void NSTitlebarButton::mouseDown(const NSEventRef&) { m_pressed = m_enabled; }

void NSTitlebarButton::mouseUp(const NSEventRef& event)
{
    bool wasPressed = m_pressed;
    // Cleared before any return, so a release outside the button leaves no press behind.
    m_pressed = false;
    if (!wasPressed || !event)
        return;
    NSPoint local = convertPointFromView(event->locationInWindow(), nullptr);
    if (CGRectContainsPoint(bounds(), local))
        performClick(std::static_pointer_cast<NSObject>(shared_from_this()));
}

void NSTitlebarButton::drawRect(const NSRect&)
{
    // Indexed by the kind's numeric value, so the entries must keep the enumerators' order.
    static const CGColor colors[] = { { 1, 0.37, 0.34, 1 }, { 1, 0.74, 0.18, 1 }, { 0.16, 0.79, 0.25, 1 } };
    CGColor color = m_enabled ? colors[int(m_kind)] : CGColor { 0.8, 0.8, 0.8, 1 };
    NSColor::colorWithCGColor(color)->setFill();
    NSBezierPath::bezierPathWithOvalInRect(CGRectInset(bounds(), 1, 1))->fill();
}
