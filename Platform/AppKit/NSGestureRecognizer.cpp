/*
 * Records each delivered mouse event, passes it to the matching subclass hook and applies the
 * state changes asked for through setState. The event is stored before the hook runs, so
 * locationInView called from a hook answers for the event being handled.
 */
#include "NSGestureRecognizer.h"

#include "NSApplication.h"
#include "NSGestureRecognizerDelegate.h"
#include "NSView.h"

NSGestureRecognizer::NSGestureRecognizer(const std::shared_ptr<NSObject>& target, std::optional<std::string> action)
    : m_target(target)
    , m_action(std::move(action))
{
}

NSPoint NSGestureRecognizer::locationInView(const NSView* view) const
{
    if (!m_lastEvent)
        return {};
    NSPoint point = m_lastEvent->locationInWindow();
    return view ? view->convertPointFromView(point, nullptr) : point;
}

void NSGestureRecognizer::handleMouseDown(const NSEventRef& event)
{
    if (!m_enabled || !event)
        return;
    m_lastEvent = event;
    mouseDown(event);
}

void NSGestureRecognizer::handleMouseDragged(const NSEventRef& event)
{
    if (!m_enabled || !event)
        return;
    m_lastEvent = event;
    mouseDragged(event);
}

void NSGestureRecognizer::handleMouseUp(const NSEventRef& event)
{
    if (!m_enabled || !event)
        return;
    m_lastEvent = event;
    mouseUp(event);
}

void NSGestureRecognizer::setState(NSGestureRecognizerState state)
{
    // Only a step out of possible is put to the delegate. A refusal turns began or ended into
    // failed, so no action goes out but the reset below still runs.
    bool beginning = m_state == NSGestureRecognizerState::possible
        && (state == NSGestureRecognizerState::began || state == NSGestureRecognizerState::ended);
    if (beginning) {
        auto delegate = m_delegate.lock();
        if (delegate && !delegate->gestureRecognizerShouldBegin(*this))
            state = NSGestureRecognizerState::failed;
    }
    m_state = state;
    // Holds the recogniser through the action, which may drop the last other reference; members
    // are used again afterwards.
    auto keep = shared_from_this();
    bool sends = state == NSGestureRecognizerState::began || state == NSGestureRecognizerState::changed
        || state == NSGestureRecognizerState::ended;
    if (sends && m_action && !m_action->empty())
        NSApplication::sharedApplication()->sendAction(*m_action, m_target.lock(), keep);
    // Comes after the action, so its receiver still reads ended from state() rather than possible.
    if (state == NSGestureRecognizerState::ended || state == NSGestureRecognizerState::cancelled
        || state == NSGestureRecognizerState::failed) {
        m_state = NSGestureRecognizerState::possible;
        reset();
    }
}
