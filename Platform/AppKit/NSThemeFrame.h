#pragma once

#include "NSView.h"

// A window's top view: draws the window background and the title bar, and holds the title-bar buttons and the
// content view. Made and owned by its window. Main thread.
class NSThemeFrame : public NSView {
public:
    using NSView::NSView;
    void drawRect(const NSRect&) override;
};
