#pragma once

#include "NSGestureRecognizer.h"

class NSTimer;

// Recognises a press held still for the minimum duration (on the clock): it begins then, and ends with the
// release. Releasing earlier or moving away fails it.
class NSPressGestureRecognizer : public NSGestureRecognizer {
public:
    using NSGestureRecognizer::NSGestureRecognizer;
    ~NSPressGestureRecognizer() override;

    double minimumPressDuration() const { return m_minimumPressDuration; }
    void setMinimumPressDuration(double seconds) { m_minimumPressDuration = seconds; }
    static constexpr CGFloat kAllowableMovement = 10;

protected:
    void mouseDown(const NSEventRef&) override;
    void mouseDragged(const NSEventRef&) override;
    void mouseUp(const NSEventRef&) override;
    void reset() override;

private:
    void pressLasted();

    std::shared_ptr<NSTimer> m_timer;
    double m_minimumPressDuration { 0.5 };
    NSPoint m_start {};
    bool m_pressed { false };
    bool m_began { false };
};
