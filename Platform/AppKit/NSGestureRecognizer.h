#pragma once

#include "CGGeometry.h"
#include "NSEvent.h"
#include "NSObject.h"

#include <memory>
#include <optional>
#include <string>

class NSGestureRecognizerDelegate;
class NSView;

enum class NSGestureRecognizerState { possible = 0, began = 1, changed = 2, ended = 3, cancelled = 4, failed = 5 };

// Recognises one gesture from the left-button mouse events of its view and sends its action to its target
// (held weakly; none: up the responder chain) with itself as sender when the gesture begins, changes or ends.
// The window offers it every left-button press on its view or a descendant and the drags and release that
// follow; the view still receives the events itself. Owned by its view, which it holds weakly. Main thread.
class NSGestureRecognizer : public NSObject {
public:
    NSGestureRecognizer(const std::shared_ptr<NSObject>& target, std::optional<std::string> action);

    std::shared_ptr<NSObject> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<NSObject>& target) { m_target = target; }
    const std::optional<std::string>& action() const { return m_action; }
    void setAction(std::optional<std::string> action) { m_action = std::move(action); }
    std::shared_ptr<NSGestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSGestureRecognizerDelegate>& delegate) { m_delegate = delegate; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    NSGestureRecognizerState state() const { return m_state; }
    std::shared_ptr<NSView> view() const { return m_view.lock(); }
    // The location of the last event, in the view's coordinates (nullptr: window base coordinates).
    NSPoint locationInView(const NSView* view) const;

    // Called by the view when the recogniser is added to or removed from it.
    void setView(const std::shared_ptr<NSView>& view) { m_view = view; }

    // Event delivery, by the window. Each records the event, then lets the subclass recognise.
    void handleMouseDown(const NSEventRef&);
    void handleMouseDragged(const NSEventRef&);
    void handleMouseUp(const NSEventRef&);

protected:
    virtual void mouseDown(const NSEventRef&) { }
    virtual void mouseDragged(const NSEventRef&) { }
    virtual void mouseUp(const NSEventRef&) { }
    // Back to possible, ready for the next gesture.
    virtual void reset() { }

    // Moves the state; began, changed and ended send the action. Leaving possible (began, or ended for a
    // discrete gesture) needs the delegate's agreement, else the gesture fails. Ended, cancelled and failed reset the
    // recogniser afterwards.
    void setState(NSGestureRecognizerState);
    const NSEventRef& lastEvent() const { return m_lastEvent; }

private:
    std::weak_ptr<NSObject> m_target;
    std::optional<std::string> m_action;
    std::weak_ptr<NSGestureRecognizerDelegate> m_delegate;
    std::weak_ptr<NSView> m_view;
    NSGestureRecognizerState m_state { NSGestureRecognizerState::possible };
    NSEventRef m_lastEvent;
    bool m_enabled { true };
};

using NSGestureRecognizerRef = std::shared_ptr<NSGestureRecognizer>;
