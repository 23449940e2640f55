#pragma once

#include "NSTableView.h"

// The table of every list page: a double click on a cell starts editing it, and before macOS 26 the header is
// a BaseTableHeaderView. Configured (columns, data source, delegate, drag types) by its page; main thread.
class BaseTableView : public NSTableView {
public:
    explicit BaseTableView(const NSRect& frame = {});

    void mouseDown(const std::shared_ptr<NSEvent>&) override;
};
