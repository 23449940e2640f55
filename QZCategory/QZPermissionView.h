#pragma once

#include "NSView.h"

// The flipped root view of the permission window. Owned by its view controller; main thread.
class QZPermissionView : public NSView {
public:
    using NSView::NSView;

    bool isFlipped() const override { return true; }
};
