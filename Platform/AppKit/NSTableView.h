#pragma once

#include "DragPasteboard.h"
#include "NSControl.h"
#include "NSDraggingInfo.h"
#include "NSIndexSet.h"
#include "NSTableColumn.h"
#include "NSTableHeaderView.h"
#include "NSTableRowView.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

class NSNotification;
class NSTableView;

inline const std::string NSTableViewSelectionDidChangeNotification = "NSTableViewSelectionDidChangeNotification";

enum class NSTableViewDropOperation { on = 0, above = 1 };
enum class NSTableViewColumnAutoresizingStyle {
    none = 0,
    uniform = 1,
    sequential = 2,
    reverseSequential = 3,
    lastColumnOnly = 4,
    firstColumnOnly = 5
};

// Where the table's rows and drags come from. Every method has a default: no rows, no drag data, no drop.
// A drag asks pasteboardWriterForRow for each dragged row first; when no row gives data it asks
// writeRowsWithIndexes (the older form). validateDrop may move the proposed row and operation.
class NSTableViewDataSource {
public:
    virtual ~NSTableViewDataSource() = default;
    virtual long numberOfRowsInTableView(NSTableView&) { return 0; }
    virtual std::optional<DragPasteboard::Item> pasteboardWriterForRow(NSTableView&, long /*row*/)
    {
        return std::nullopt;
    }
    virtual bool writeRowsWithIndexes(NSTableView&, const NSIndexSet&, DragPasteboard&) { return false; }
    virtual void draggingSessionWillBegin(NSTableView&, NSPoint /*screenPoint*/, const NSIndexSet&) { }
    virtual unsigned validateDrop(NSTableView&, NSDraggingInfo&, long& /*row*/, NSTableViewDropOperation&)
    {
        return NSDragOperationNone;
    }
    virtual bool acceptDrop(NSTableView&, NSDraggingInfo&, long /*row*/, NSTableViewDropOperation) { return false; }
    virtual void draggingSessionEnded(NSTableView&, NSPoint /*screenPoint*/, unsigned /*operation*/) { }
};

// What the table asks and tells its delegate. Defaults: no cell view, a plain row view, the table's row
// height, every row selectable, nothing told.
class NSTableViewDelegate {
public:
    virtual ~NSTableViewDelegate() = default;
    virtual std::shared_ptr<NSView> viewForTableColumn(NSTableView&, const NSTableColumnRef&, long /*row*/)
    {
        return nullptr;
    }
    virtual std::shared_ptr<NSTableRowView> rowViewForRow(NSTableView&, long /*row*/) { return nullptr; }
    virtual void didAddRowView(NSTableView&, const std::shared_ptr<NSTableRowView>&, long /*row*/) { }
    virtual std::optional<CGFloat> heightOfRow(NSTableView&, long /*row*/) { return std::nullopt; }
    virtual bool selectionShouldChangeInTableView(NSTableView&) { return true; }
    virtual bool shouldSelectRow(NSTableView&, long /*row*/) { return true; }
    virtual void tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&) { }
};

// A view-based table: columns side by side, one row view per row holding the delegate's cell views, laid out
// from the top (flipped) with each row as high as its height plus the vertical intercell spacing. The data
// source and delegate are held weakly. A click selects (command toggles, shift extends when multiple
// selection is on), asking the delegate first; a click sends the action, a double click the double action.
// Programmatic selection asks nobody. Every selection change posts NSTableViewSelectionDidChangeNotification
// and tells the delegate. Dragging a row (when the data source gives data) runs the drag protocol and drops
// on the table under the pointer when it registered for one of the dragged types. Cell views given back by
// makeViewWithIdentifier are the ones the last reload took down. Main thread only.
class NSTableView : public NSControl {
public:
    explicit NSTableView(const NSRect& frame = {});
    // A table whose header starts as the given one (a subclass's own header class); nullptr: no header.
    NSTableView(const NSRect& frame, NSTableHeaderViewRef header);

    // Columns.
    const std::vector<NSTableColumnRef>& tableColumns() const { return m_columns; }
    long numberOfColumns() const { return long(m_columns.size()); }
    void addTableColumn(const NSTableColumnRef&);
    void removeTableColumn(const NSTableColumnRef&);
    // -1 / nullptr when no column has the identifier.
    long columnWithIdentifier(const std::string&) const;
    NSTableColumnRef tableColumnWithIdentifier(const std::string&) const;
    NSTableViewColumnAutoresizingStyle columnAutoresizingStyle() const { return m_autoresizingStyle; }
    void setColumnAutoresizingStyle(NSTableViewColumnAutoresizingStyle);
    bool allowsColumnReordering() const { return m_allowsColumnReordering; }
    void setAllowsColumnReordering(bool allows) { m_allowsColumnReordering = allows; }
    bool allowsColumnResizing() const { return m_allowsColumnResizing; }
    void setAllowsColumnResizing(bool allows) { m_allowsColumnResizing = allows; }

    const NSTableHeaderViewRef& headerView() const { return m_headerView; }
    // nullptr: no header.
    void setHeaderView(NSTableHeaderViewRef);

    std::shared_ptr<NSTableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<NSTableViewDataSource>&);
    std::shared_ptr<NSTableViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSTableViewDelegate>&);

    // Rows.
    CGFloat rowHeight() const { return m_rowHeight; }
    void setRowHeight(CGFloat);
    NSSize intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(NSSize);
    long numberOfRows() const { return long(m_rowHeights.size()); }
    // Asks the data source for the rows again and rebuilds every row view; the selection keeps the rows that
    // still exist.
    void reloadData();
    void noteNumberOfRowsChanged() { reloadData(); }
    NSRect rectOfRow(long row) const;
    NSRect rectOfColumn(long column) const;
    NSRect frameOfCellAtColumn(long column, long row) const;
    // -1 outside every row / column.
    long rowAtPoint(NSPoint) const;
    long columnAtPoint(NSPoint) const;
    std::shared_ptr<NSView> viewAtColumn(long column, long row) const;
    std::shared_ptr<NSTableRowView> rowViewAtRow(long row) const;
    // The row or column of a view inside the table, -1 for other views.
    long rowForView(const std::shared_ptr<NSView>&) const;
    long columnForView(const std::shared_ptr<NSView>&) const;

    // A cell view taken down by the last reload with the identifier, or nullptr (the caller then makes one and
    // should mark it with rememberIdentifier so it can be reused).
    std::shared_ptr<NSView> makeViewWithIdentifier(
        const std::string& identifier, const std::shared_ptr<NSObject>& owner);
    void rememberIdentifier(const std::shared_ptr<NSView>&, const std::string& identifier);

    // Selection.
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool);
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }
    const NSIndexSet& selectedRowIndexes() const { return m_selection; }
    // The last row selected, or -1.
    long selectedRow() const;
    long numberOfSelectedRows() const { return long(m_selection.count()); }
    bool isRowSelected(long row) const { return row >= 0 && m_selection.containsIndex(std::size_t(row)); }
    // Rows outside the table are ignored; without multiple selection only the last index is kept.
    void selectRowIndexes(const NSIndexSet&, bool byExtendingSelection);
    void deselectRow(long row);
    void deselectAll();
    void selectAll();

    // The row and column of the last click (-1 outside).
    long clickedRow() const { return m_clickedRow; }
    long clickedColumn() const { return m_clickedColumn; }
    const std::optional<std::string>& doubleAction() const { return m_doubleAction; }
    void setDoubleAction(std::optional<std::string> action) { m_doubleAction = std::move(action); }
    // Makes the first editable text field of the cell first responder (when the table is in a window).
    void editColumn(long column, long row, const std::shared_ptr<NSEvent>&, bool select);

    bool usesAlternatingRowBackgroundColors() const { return m_alternatingRows; }
    void setUsesAlternatingRowBackgroundColors(bool uses);
    const std::shared_ptr<NSColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<NSColor>);

    // Drags.
    void setDraggingSourceOperationMask(unsigned mask, bool forLocal);
    unsigned draggingSourceOperationMask(bool forLocal) const
    {
        return forLocal ? m_localDragMask : m_externalDragMask;
    }
    // A drag in progress from this table (its pasteboard), or nullptr.
    std::shared_ptr<NSDraggingInfo> currentDrag() const { return m_drag ? m_drag->info : nullptr; }
    // The proposed drop target of the drag over this table (after validation): row and operation.
    std::optional<std::pair<long, NSTableViewDropOperation>> dropTarget() const { return m_dropTarget; }
    // Where a drop at the point (in the table's coordinates) is proposed: on a row in its middle half, above it
    // in its top quarter, above the next row in its bottom quarter, above the end below the rows.
    std::pair<long, NSTableViewDropOperation> proposedDrop(NSPoint) const;

    // Lays out the columns at the table's width (and the table's height from its rows).
    void tile();
    // The size the rows and columns need.
    NSSize contentSize() const;

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const std::shared_ptr<NSEvent>&) override;
    void mouseDragged(const std::shared_ptr<NSEvent>&) override;
    void mouseUp(const std::shared_ptr<NSEvent>&) override;
    void setFrameSize(NSSize) override;
    void layout() override;
    void viewDidMoveToSuperview() override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    struct Drag {
        std::shared_ptr<NSDraggingInfo> info;
        NSIndexSet rows;
        std::weak_ptr<NSTableView> target;
    };
    void buildRows();
    void updateRowSelection();
    void selectionDidChange();
    void userSelect(long row, unsigned long modifiers);
    bool beginDrag(NSPoint windowPoint);
    void dragMoved(NSPoint windowPoint);
    void endDrag(NSPoint windowPoint);
    std::shared_ptr<NSTableView> tableUnder(NSPoint windowPoint) const;
    void validateDropAt(NSPoint tablePoint, NSDraggingInfo&);
    CGFloat enclosingWidth() const;
    std::vector<CGFloat> columnWidths() const;

    std::vector<NSTableColumnRef> m_columns;
    NSTableHeaderViewRef m_headerView;
    std::weak_ptr<NSTableViewDataSource> m_dataSource;
    std::weak_ptr<NSTableViewDelegate> m_delegate;
    CGFloat m_rowHeight { 17 };
    NSSize m_intercellSpacing { 3, 2 };
    std::vector<CGFloat> m_rowHeights;
    std::vector<CGFloat> m_rowOffsets;
    std::vector<std::shared_ptr<NSTableRowView>> m_rowViews;
    std::vector<std::vector<std::shared_ptr<NSView>>> m_cellViews;
    std::multimap<std::string, std::shared_ptr<NSView>> m_reusableViews;
    std::map<const NSView*, std::string> m_viewIdentifiers;
    NSIndexSet m_selection;
    long m_lastSelectedRow { -1 };
    long m_clickedRow { -1 };
    long m_clickedColumn { -1 };
    std::optional<std::string> m_doubleAction;
    std::shared_ptr<NSColor> m_backgroundColor;
    unsigned m_localDragMask { NSDragOperationEvery };
    unsigned m_externalDragMask { NSDragOperationCopy };
    NSTableViewColumnAutoresizingStyle m_autoresizingStyle { NSTableViewColumnAutoresizingStyle::lastColumnOnly };
    std::optional<NSPoint> m_mouseDownPoint;
    std::optional<Drag> m_drag;
    std::optional<std::pair<long, NSTableViewDropOperation>> m_dropTarget;
    unsigned m_validatedOperation { NSDragOperationNone };
    bool m_allowsMultipleSelection { false };
    bool m_allowsEmptySelection { true };
    bool m_allowsColumnReordering { true };
    bool m_allowsColumnResizing { true };
    bool m_alternatingRows { false };
    bool m_tiling { false };
};

using NSTableViewRef = std::shared_ptr<NSTableView>;
