#pragma once

#include "NSTableHeaderView.h"

// The header of the list pages' tables: before macOS 26 its translucent backdrop takes the popover material.
// Owned by its table; main thread.
class BaseTableHeaderView : public NSTableHeaderView {
public:
    using NSTableHeaderView::NSTableHeaderView;

    void viewWillDraw() override;
};
