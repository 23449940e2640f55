#pragma once

#include "NSView.h"

#include <string>

class NSTableView;
class NSVisualEffectView;

// The strip above a table that shows its column titles. Placed by the enclosing scroll view above the rows;
// refers to its table weakly. Pages may add views of their own to it. Before macOS 26 (the emulated system
// version when the header is made) it keeps a private translucent backdrop, reached only by its key path and
// drawn as the header's background. Main thread only.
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

    // The private backdrop under "_backgroundView._blurView" (an NSVisualEffectView), or nullptr for any other
    // key path and from macOS 26 on.
    std::shared_ptr<NSObject> valueForKeyPath(const std::string& keyPath) const;

    bool isFlipped() const override { return true; }

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    std::weak_ptr<NSTableView> m_tableView;
    std::shared_ptr<NSVisualEffectView> m_blurView;
};

using NSTableHeaderViewRef = std::shared_ptr<NSTableHeaderView>;
