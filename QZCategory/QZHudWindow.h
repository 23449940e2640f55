#pragma once

#include "NSWindow.h"

// The window class of the message overlay: it never becomes the key or the main window. Main thread.
class QZHudWindow : public NSWindow {
public:
    using NSWindow::NSWindow;

    bool canBecomeKeyWindow() const override { return false; }
    bool canBecomeMainWindow() const override { return false; }
};
