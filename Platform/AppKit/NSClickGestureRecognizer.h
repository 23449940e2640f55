#pragma once

#include "NSGestureRecognizer.h"

// Recognises a click: a press and a release without the pointer moving more than a few points between them.
class NSClickGestureRecognizer : public NSGestureRecognizer {
public:
    using NSGestureRecognizer::NSGestureRecognizer;

    // How far the pointer may travel between press and release.
    static constexpr CGFloat kAllowableMovement = 4;

protected:
    void mouseDown(const NSEventRef&) override;
    void mouseDragged(const NSEventRef&) override;
    void mouseUp(const NSEventRef&) override;
    void reset() override { m_pressed = false; }

private:
    bool movedTooFar(const NSEventRef&) const;

    NSPoint m_start {};
    bool m_pressed { false };
};
