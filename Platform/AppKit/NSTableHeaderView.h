#pragma once

#include "NSView.h"

class NSTableView;

// The strip above a table that shows its column titles. Placed by the enclosing scroll view above the rows;
// refers to its table weakly. Pages may add views of their own to it. Main thread only.
class NSTableHeaderView : public NSView {
public:
    static constexpr CGFloat kDefaultHeight = 28;

    explicit NSTableHeaderView(const NSRect& frame = { { 0, 0 }, { 0, kDefaultHeight } });

    std::shared_ptr<NSTableView> tableView() const { return m_tableView.lock(); }
    void setTableView(const std::shared_ptr<NSTableView>& tableView) { m_tableView = tableView; }
    // The header rectangle of the column, in the header's coordinates; empty for a column not in the table.
    NSRect headerRectOfColumn(long column) const;
    // -1 outside every column.
    long columnAtPoint(NSPoint) const;

    bool isFlipped() const override { return true; }

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    std::weak_ptr<NSTableView> m_tableView;
};

using NSTableHeaderViewRef = std::shared_ptr<NSTableHeaderView>;
