#pragma once

#include "NSView.h"
#include "NSWindow.h"

// One of a window's close, miniaturize and zoom buttons in its title bar: found through
// NSWindow::standardWindowButton, hidden or disabled like any control, and a click (press and release inside)
// performs its window action. Owned by the window's frame view. Main thread.
class NSTitlebarButton : public NSView {
public:
    NSTitlebarButton(NSWindowButton kind, NSRect frame);

    NSWindowButton kind() const { return m_kind; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Performs the window action as a click does, when enabled.
    void performClick(const NSObjectRef& sender = nullptr);

    bool isFlipped() const override { return true; }
    bool acceptsFirstMouse(const NSEventRef&) override { return true; }
    void mouseDown(const NSEventRef&) override;
    void mouseUp(const NSEventRef&) override;
    void drawRect(const NSRect&) override;

private:
    NSWindowButton m_kind;
    bool m_enabled { true };
    bool m_pressed { false };
};
