/*
 * Turns press, drag and release into gesture states, using two flags and the window position of
 * the press.
 */
#include "NSPanGestureRecognizer.h"

#include "NSView.h"

NSPoint NSPanGestureRecognizer::translationInView(const NSView* view) const
{
    NSPoint now = locationInView(view);
    // Both points must be in the same coordinates before they are subtracted.
    NSPoint start = view ? view->convertPointFromView(m_start, nullptr) : m_start;
    return { now.x - start.x, now.y - start.y };
}

void NSPanGestureRecognizer::mouseDown(const NSEventRef& event)
{
    m_start = event->locationInWindow();
    m_pressed = true;
    m_panning = false;
}

void NSPanGestureRecognizer::mouseDragged(const NSEventRef&)
{
    if (!m_pressed)
        return;
    bool began = m_panning;
    m_panning = true;
    setState(began ? NSGestureRecognizerState::changed : NSGestureRecognizerState::began);
}

void NSPanGestureRecognizer::mouseUp(const NSEventRef&)
{
    // A click without a drag reports no state; reset() clears this flag, so it runs last.
    if (m_panning)
        setState(NSGestureRecognizerState::ended);
    reset();
}
