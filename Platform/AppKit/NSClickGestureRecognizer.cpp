/*
 * Ends on a release near the press point and fails once the pointer strays; without a press, drags
 * and releases do nothing.
 */
#include "NSClickGestureRecognizer.h"

#include <cmath>

void NSClickGestureRecognizer::mouseDown(const NSEventRef& event)
{
    m_start = event->locationInWindow();
    m_pressed = true;
}

bool NSClickGestureRecognizer::movedTooFar(const NSEventRef& event) const
{
    NSPoint point = event->locationInWindow();
    // Straight-line distance: 3 across and 3 up is about 4.24 and fails, while exactly 4 passes.
    return std::hypot(point.x - m_start.x, point.y - m_start.y) > kAllowableMovement;
}

void NSClickGestureRecognizer::mouseDragged(const NSEventRef& event)
{
    if (m_pressed && movedTooFar(event))
        setState(NSGestureRecognizerState::failed);
}

void NSClickGestureRecognizer::mouseUp(const NSEventRef& event)
{
    if (!m_pressed)
        return;
    setState(movedTooFar(event) ? NSGestureRecognizerState::failed : NSGestureRecognizerState::ended);
}
