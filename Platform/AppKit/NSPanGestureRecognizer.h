#pragma once

#include "NSGestureRecognizer.h"

// Recognises a drag: it begins with the first drag after a press, changes with every further drag and ends
// with the release.
class NSPanGestureRecognizer : public NSGestureRecognizer {
public:
    using NSGestureRecognizer::NSGestureRecognizer;

    // How far the pointer moved since the press, in the view's coordinates (nullptr: window base coordinates).
    NSPoint translationInView(const NSView* view) const;

protected:
    void mouseDown(const NSEventRef&) override;
    void mouseDragged(const NSEventRef&) override;
    void mouseUp(const NSEventRef&) override;
    void reset() override { m_pressed = m_panning = false; }

private:
    NSPoint m_start {};
    bool m_pressed { false };
    bool m_panning { false };
};
