/*
 * Turns a mouse press into gesture states with a one-shot timer armed on mouse down. m_began
 * records whether the timer fired while the press was held, so a release or a far drag means ended
 * or cancelled after that point and failed before it. Each new press starts from reset(), which
 * drops the previous timer and flags.
 */
#include "NSPressGestureRecognizer.h"

#include "NSTimer.h"

#include <cmath>

NSPressGestureRecognizer::~NSPressGestureRecognizer()
{
    if (m_timer)
        m_timer->invalidate();
}

void NSPressGestureRecognizer::mouseDown(const NSEventRef& event)
{
    reset();
    m_start = event->locationInWindow();
    m_pressed = true;
    // Captured weakly so that a pending timer does not keep the recognizer alive.
    std::weak_ptr<NSObject> weakSelf = weak_from_this();
    m_timer = NSTimer::scheduledTimerWithTimeInterval(
        m_minimumPressDuration, false, [weakSelf](const std::shared_ptr<NSTimer>&) {
            if (auto self = std::static_pointer_cast<NSPressGestureRecognizer>(weakSelf.lock()))
                self->pressLasted();
        });
}

void NSPressGestureRecognizer::pressLasted()
{
    m_timer = nullptr;
    if (!m_pressed || m_began)
        return;
    m_began = true;
    setState(NSGestureRecognizerState::began);
}

void NSPressGestureRecognizer::mouseDragged(const NSEventRef& event)
{
    if (!m_pressed)
        return;
    NSPoint point = event->locationInWindow();
    // Straight-line distance from the press point: a move of 6 by 8 points measures exactly 10 and
    // still counts as held.
    if (std::hypot(point.x - m_start.x, point.y - m_start.y) <= kAllowableMovement)
        return;
    setState(m_began ? NSGestureRecognizerState::cancelled : NSGestureRecognizerState::failed);
}

void NSPressGestureRecognizer::mouseUp(const NSEventRef&)
{
    if (!m_pressed)
        return;
    setState(m_began ? NSGestureRecognizerState::ended : NSGestureRecognizerState::failed);
}

void NSPressGestureRecognizer::reset()
{
    if (m_timer)
        m_timer->invalidate();
    m_timer = nullptr;
    m_pressed = m_began = false;
}
