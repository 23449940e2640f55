#pragma once

#include "NSControl.h"

// A container that can be clicked: an enabled control in a window takes focus on mouse-down, and every
// mouse-up that reaches an enabled control with an action sends that action (wherever the pointer is by
// then). Both events still go on to NSControl. Flipped; always accepts first responder. Main thread.
class QZControl : public NSControl {
public:
    explicit QZControl(NSRect frame = {});

    void mouseDown(const NSEventRef&) override;
    void mouseUp(const NSEventRef&) override;
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override { return true; }
    bool isFlipped() const override { return true; }
};
