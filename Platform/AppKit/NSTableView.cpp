/*
 * Lays out a table of row views and cell views, tracks which rows are selected and carries row
 * drags from one table to another. buildRows() is the centre: it asks the data source and delegate
 * for rows, fills arrays indexed by row, then hands over to tile(), which gives columns, rows,
 * cells and header their frames. The geometry and hit-test methods read those arrays, and mouse
 * handling goes through them to reach a row. A press selects through userSelect(); further
 * movement may turn the press into a drag, which dragMoved() and endDrag() steer using state
 * stored in both the source table and the target table. The table must be owned by a shared_ptr
 * before columns, a header or layout are touched, because those paths call shared_from_this().
 */
#include "NSTableView.h"

#include "NSBezierPath.h"
#include "NSClipView.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSNotificationCenter.h"
#include "NSScrollView.h"
#include "NSTextField.h"
#include "NSWindow.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Bits tested against the event's modifierFlags() in userSelect().
constexpr unsigned long kShiftKeyMask = 1ul << 17;
constexpr unsigned long kCommandKeyMask = 1ul << 20;
// Straight-line distance in window coordinates: a move by (2, 2) is about 2.8 and still counts as
// a click, while (3, 0) starts a drag.
constexpr CGFloat kDragThreshold = 3;

// Searches depth first, the view itself before its subviews, so a cell view that is itself an
// editable field wins over anything nested in it.
std::shared_ptr<NSTextField> firstEditableField(const std::shared_ptr<NSView>& view)
{
    if (!view)
        return nullptr;
    if (auto field = std::dynamic_pointer_cast<NSTextField>(view); field && field->isEditable())
        return field;
    for (auto& subview : view->subviews()) {
        if (auto field = firstEditableField(subview))
            return field;
    }
    return nullptr;
}

// An empty list on either side gives false, so a table that registered no types is not offered a
// drop.
bool sharesType(const std::vector<std::string>& registered, const std::vector<std::string>& offered)
{
    return std::any_of(offered.begin(), offered.end(), [&](const std::string& type) {
        return std::find(registered.begin(), registered.end(), type) != registered.end();
    });
}

} // namespace

NSTableView::NSTableView(const NSRect& frame)
    : NSTableView(frame, makeObject<NSTableHeaderView>())
{
}

// The header is only stored here. It learns its table later, in tile(), since shared_from_this()
// cannot be used while the object is still being constructed.
NSTableView::NSTableView(const NSRect& frame, NSTableHeaderViewRef header)
    : NSControl(frame)
    , m_headerView(std::move(header))
{
}

void NSTableView::addTableColumn(const NSTableColumnRef& column)
{
    // A column can be in the table once; adding null or a column already present changes nothing.
    if (!column || std::find(m_columns.begin(), m_columns.end(), column) != m_columns.end())
        return;
    m_columns.push_back(column);
    column->setTableView(std::static_pointer_cast<NSTableView>(shared_from_this()));
    // Cell views are stored by column position, so a change in the column list needs a full
    // rebuild and not just a new layout.
    buildRows();
}

void NSTableView::removeTableColumn(const NSTableColumnRef& column)
{
    auto found = std::find(m_columns.begin(), m_columns.end(), column);
    if (found == m_columns.end())
        return;
    m_columns.erase(found);
    column->setTableView(nullptr);
    buildRows();
}

long NSTableView::columnWithIdentifier(const std::string& identifier) const
{
    for (std::size_t index = 0; index < m_columns.size(); ++index) {
        if (m_columns[index]->identifier() == identifier)
            return long(index);
    }
    return -1;
}

NSTableColumnRef NSTableView::tableColumnWithIdentifier(const std::string& identifier) const
{
    long index = columnWithIdentifier(identifier);
    return index < 0 ? nullptr : m_columns[std::size_t(index)];
}

void NSTableView::setColumnAutoresizingStyle(NSTableViewColumnAutoresizingStyle style)
{
    m_autoresizingStyle = style;
    tile();
}

void NSTableView::setHeaderView(NSTableHeaderViewRef header)
{
    // The old header leaves its superview before the pointer is replaced, as nothing here could
    // reach it afterwards.
    if (m_headerView)
        m_headerView->removeFromSuperview();
    m_headerView = std::move(header);
    if (m_headerView)
        m_headerView->setTableView(std::static_pointer_cast<NSTableView>(shared_from_this()));
    tile();
}

void NSTableView::setDataSource(const std::shared_ptr<NSTableViewDataSource>& dataSource) { m_dataSource = dataSource; }

void NSTableView::setDelegate(const std::shared_ptr<NSTableViewDelegate>& delegate) { m_delegate = delegate; }

void NSTableView::setRowHeight(CGFloat height)
{
    // Heights below 1 are raised to 1. The rebuild follows because each row's height is cached in
    // m_rowHeights, where the delegate may also have replaced the default.
    m_rowHeight = std::max(1.0, height);
    buildRows();
}

void NSTableView::setIntercellSpacing(NSSize spacing)
{
    m_intercellSpacing = { std::max(0.0, spacing.width), std::max(0.0, spacing.height) };
    tile();
}

void NSTableView::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
    if (!allows && m_selection.count() > 1) {
        auto last = m_lastSelectedRow >= 0 ? std::size_t(m_lastSelectedRow) : *m_selection.lastIndex();
        m_selection = NSIndexSet { last };
        updateRowSelection();
        selectionDidChange();
    }
}

void NSTableView::setUsesAlternatingRowBackgroundColors(bool uses)
{
    m_alternatingRows = uses;
    setNeedsDisplay(true);
}

void NSTableView::setBackgroundColor(std::shared_ptr<NSColor> color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void NSTableView::reloadData() { buildRows(); }

// Takes down all rows and builds them anew in a fixed order: pool the old cells, settle the row
// count, heights and offsets, create the views, trim the selection, then lay out. Heights and
// offsets come before any view is requested, so a delegate that asks for numberOfRows() or
// rectOfRow() from viewForTableColumn() gets the new values.
void NSTableView::buildRows()
{
    for (auto& rowView : m_rowViews)
        rowView->removeFromSuperview();
    for (auto& cells : m_cellViews) {
        for (auto& cell : cells) {
            if (!cell)
                continue;
            cell->removeFromSuperview();
            // Only cells marked through rememberIdentifier() enter the pool; other cells are
            // released when m_cellViews is cleared, unless someone else holds them.
            auto identifier = m_viewIdentifiers.find(cell.get());
            if (identifier != m_viewIdentifiers.end())
                m_reusableViews.emplace(identifier->second, cell);
        }
    }
    m_rowViews.clear();
    m_cellViews.clear();

    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    // Without a data source, or with a negative count, the table has no rows.
    long rows = dataSource ? std::max(0l, dataSource->numberOfRowsInTableView(*this)) : 0;
    m_rowHeights.assign(std::size_t(rows), m_rowHeight);
    for (long row = 0; row < rows; ++row) {
        if (delegate) {
            // A missing, zero or negative height from the delegate leaves the table's own row
            // height in place.
            if (auto height = delegate->heightOfRow(*this, row); height && *height > 0)
                m_rowHeights[std::size_t(row)] = *height;
        }
    }
    // Each offset is the sum of the heights and vertical spacings above the row. With the default
    // height 17 and spacing 2, three rows start at 0, 19 and 38. Heights being positive keeps the
    // offsets rising, which the binary search in rowAtPoint() depends on.
    m_rowOffsets.assign(std::size_t(rows), 0);
    CGFloat y = 0;
    for (long row = 0; row < rows; ++row) {
        m_rowOffsets[std::size_t(row)] = y;
        y += m_rowHeights[std::size_t(row)] + m_intercellSpacing.height;
    }

    for (long row = 0; row < rows; ++row) {
        std::shared_ptr<NSTableRowView> rowView = delegate ? delegate->rowViewForRow(*this, row) : nullptr;
        if (!rowView)
            rowView = makeObject<NSTableRowView>();
        // One slot per column, hidden ones included, so the slot index stays equal to the column
        // index. A hidden column's slot is null, and the delegate is not asked for it.
        std::vector<std::shared_ptr<NSView>> cells(m_columns.size());
        for (std::size_t column = 0; column < m_columns.size(); ++column) {
            if (delegate && !m_columns[column]->isHidden())
                cells[column] = delegate->viewForTableColumn(*this, m_columns[column], row);
            if (cells[column])
                rowView->addSubview(cells[column]);
        }
        addSubview(rowView);
        m_rowViews.push_back(rowView);
        m_cellViews.push_back(std::move(cells));
    }
    // Views not taken again are gone for good.
    for (auto& [identifier, view] : m_reusableViews)
        m_viewIdentifiers.erase(view.get());
    m_reusableViews.clear();

    // Selected rows past the new end are dropped, and the last selected row falls back to the
    // highest one left, or -1. Both happen before updateRowSelection() so that the new row views
    // show the trimmed selection.
    m_selection.removeIndexesFrom(std::size_t(rows));
    if (m_lastSelectedRow >= rows)
        m_lastSelectedRow = m_selection.lastIndex() ? long(*m_selection.lastIndex()) : -1;
    tile();
    updateRowSelection();
    // The delegate hears of the rows only now, when they have their frames and selected state.
    if (delegate) {
        for (long row = 0; row < rows; ++row)
            delegate->didAddRowView(*this, m_rowViews[std::size_t(row)], row);
    }
    setNeedsDisplay(true);
}

// Works while buildRows() is asking the delegate for cells, because the pool is filled at its
// start and emptied before it ends. At other times the result is nullptr.
std::shared_ptr<NSView> NSTableView::makeViewWithIdentifier(
    const std::string& identifier, const std::shared_ptr<NSObject>&)
{
    auto found = m_reusableViews.find(identifier);
    if (found == m_reusableViews.end())
        return nullptr;
    auto view = found->second;
    // Taking the view out of the pool keeps it from being handed to two cells. Its identifier
    // stays remembered, so the caller need not mark it again for the next reload.
    m_reusableViews.erase(found);
    return view;
}

void NSTableView::rememberIdentifier(const std::shared_ptr<NSView>& view, const std::string& identifier)
{
    if (view)
        m_viewIdentifiers[view.get()] = identifier;
}

// The visible width inside a clip view, otherwise the table's own width.
CGFloat NSTableView::enclosingWidth() const
{
    if (auto clip = std::dynamic_pointer_cast<NSClipView>(superview()))
        return clip->bounds().size.width;
    return frame().size.width;
}

// Hidden columns report 0 and keep their place, so the indexes match m_columns.
std::vector<CGFloat> NSTableView::columnWidths() const
{
    std::vector<CGFloat> widths;
    for (auto& column : m_columns)
        widths.push_back(column->isHidden() ? 0 : column->width());
    return widths;
}

// Fits the last column, sizes the table, then places rows and cells. The column step must come
// first, because contentSize() and every cell frame depend on the final column widths.
void NSTableView::tile()
{
    // Resizing inside this method can lead back to it; the flag ends such a nested call at once.
    if (m_tiling)
        return;
    m_tiling = true;
    // Repeated on each layout so that a header given to the constructor is connected too.
    if (m_headerView)
        m_headerView->setTableView(std::static_pointer_cast<NSTableView>(shared_from_this()));

    // In a scroll view, the last visible column takes up or gives back the difference to the visible width.
    bool enclosed = std::dynamic_pointer_cast<NSClipView>(superview()) && enclosingWidth() > 0;
    if (enclosed && m_autoresizingStyle != NSTableViewColumnAutoresizingStyle::none) {
        auto last
            = std::find_if(m_columns.rbegin(), m_columns.rend(), [](auto& column) { return !column->isHidden(); });
        // Only the last visible column is considered. If its mask does not allow autoresizing, no
        // other column is tried in its place.
        if (last != m_columns.rend() && ((*last)->resizingMask() & NSTableColumnAutoresizingMask)) {
            CGFloat used = 0;
            for (auto& column : m_columns)
                used += column->isHidden() ? 0 : column->width() + m_intercellSpacing.width;
            // Columns of 100 and 50 with spacing 3 use 103 + 53 = 156. In a visible width of 200
            // the extra is 44, so the last column is asked to become 94; in a width of 140 the
            // extra is -16 and it is asked to become 34.
            CGFloat extra = enclosingWidth() - used;
            if (extra != 0)
                (*last)->setWidth((*last)->width() + extra);
        }
    }

    NSSize content = contentSize();
    // The table fills at least the visible area, so clicks and background drawing also reach the
    // space below the last row. Outside a clip view the width can grow to fit the columns but does
    // not shrink here.
    NSSize size = { std::max(content.width, enclosingWidth()), content.height };
    if (auto clip = std::dynamic_pointer_cast<NSClipView>(superview()))
        size.height = std::max(size.height, clip->bounds().size.height);
    if (size.width != frame().size.width || size.height != frame().size.height)
        NSControl::setFrameSize(size);

    for (std::size_t row = 0; row < m_rowViews.size(); ++row) {
        NSRect rowRect = rectOfRow(long(row));
        m_rowViews[row]->setFrame(rowRect);
        for (std::size_t column = 0; column < m_cellViews[row].size(); ++column) {
            auto& cell = m_cellViews[row][column];
            if (!cell)
                continue;
            // Cell frames are computed in table coordinates, but a cell is a subview of its row
            // view, so the row's origin is taken off. A cell at y 20 in a row starting at 19 lands
            // at y 1.
            NSRect cellRect = frameOfCellAtColumn(long(column), long(row));
            cellRect.origin.x -= rowRect.origin.x;
            cellRect.origin.y -= rowRect.origin.y;
            cell->setFrame(cellRect);
        }
    }
    if (m_headerView)
        m_headerView->setFrameSize({ size.width, m_headerView->frame().size.height });
    // Cleared before the scroll view is told, so that if it resizes the table in response, the new
    // size gets a full layout.
    m_tiling = false;
    if (auto clip = std::dynamic_pointer_cast<NSClipView>(superview())) {
        if (auto scrollView = std::dynamic_pointer_cast<NSScrollView>(clip->superview()))
            scrollView->tile();
    }
    setNeedsDisplay(true);
}

// Hidden columns add neither width nor spacing, matching the positions rectOfColumn() gives.
NSSize NSTableView::contentSize() const
{
    CGFloat width = 0;
    for (auto& column : m_columns)
        width += column->isHidden() ? 0 : column->width() + m_intercellSpacing.width;
    CGFloat height = 0;
    for (auto rowHeight : m_rowHeights)
        height += rowHeight + m_intercellSpacing.height;
    return { width, height };
}

// The height includes the vertical spacing, so this is the band a row owns for clicks and drops,
// larger than its cells. A row out of range gives an empty rect.
NSRect NSTableView::rectOfRow(long row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    return { { 0, m_rowOffsets[std::size_t(row)] },
        { bounds().size.width, m_rowHeights[std::size_t(row)] + m_intercellSpacing.height } };
}

// Spans the full table height and includes the horizontal spacing. Hidden and out-of-range columns
// give an empty rect, which callers detect by its zero width.
NSRect NSTableView::rectOfColumn(long column) const
{
    if (column < 0 || column >= numberOfColumns() || m_columns[std::size_t(column)]->isHidden())
        return {};
    CGFloat x = 0;
    for (long index = 0; index < column; ++index) {
        auto& previous = m_columns[std::size_t(index)];
        x += previous->isHidden() ? 0 : previous->width() + m_intercellSpacing.width;
    }
    return { { x, 0 }, { m_columns[std::size_t(column)]->width() + m_intercellSpacing.width, bounds().size.height } };
}

NSRect NSTableView::frameOfCellAtColumn(long column, long row) const
{
    NSRect rowRect = rectOfRow(row);
    NSRect columnRect = rectOfColumn(column);
    if (rowRect.size.height <= 0 || columnRect.size.width <= 0)
        return {};
    // Half the spacing goes on each side of the cell. With spacing 3 by 2, a column 0 of width 100
    // and a row 1 of height 17 starting at 19, the cell is at (1.5, 20) and measures 100 by 17.
    return { { columnRect.origin.x + m_intercellSpacing.width / 2, rowRect.origin.y + m_intercellSpacing.height / 2 },
        { m_columns[std::size_t(column)]->width(), m_rowHeights[std::size_t(row)] } };
}

long NSTableView::rowAtPoint(NSPoint point) const
{
    if (point.y < 0 || m_rowOffsets.empty())
        return -1;
    // Finds the first row starting below the point and steps back one. With offsets 0, 19 and 38,
    // y 20 finds index 2 and so gives row 1; y 19 also gives row 1, since a row owns its top edge.
    auto after = std::upper_bound(m_rowOffsets.begin(), m_rowOffsets.end(), point.y);
    long row = long(after - m_rowOffsets.begin()) - 1;
    // The search yields the last row for any point further down, so the bottom edge has to be
    // checked separately.
    if (row < 0 || point.y >= CGRectGetMaxY(rectOfRow(row)))
        return -1;
    return row;
}

// Looks at x only, so a point below the last row can still have a column; mouseDown() checks the
// row first.
long NSTableView::columnAtPoint(NSPoint point) const
{
    for (long column = 0; column < numberOfColumns(); ++column) {
        NSRect rect = rectOfColumn(column);
        if (rect.size.width > 0 && point.x >= rect.origin.x && point.x < CGRectGetMaxX(rect))
            return column;
    }
    return -1;
}

std::shared_ptr<NSView> NSTableView::viewAtColumn(long column, long row) const
{
    if (row < 0 || row >= long(m_cellViews.size()) || column < 0
        || column >= long(m_cellViews[std::size_t(row)].size()))
        return nullptr;
    return m_cellViews[std::size_t(row)][std::size_t(column)];
}

std::shared_ptr<NSTableRowView> NSTableView::rowViewAtRow(long row) const
{
    if (row < 0 || row >= long(m_rowViews.size()))
        return nullptr;
    return m_rowViews[std::size_t(row)];
}

// Climbs from the view towards the table and compares each ancestor with the row views, so a
// control deep inside a cell still finds its row. The climb stops at this table.
long NSTableView::rowForView(const std::shared_ptr<NSView>& view) const
{
    for (auto current = view; current; current = current->superview()) {
        for (std::size_t row = 0; row < m_rowViews.size(); ++row) {
            if (m_rowViews[row] == current)
                return long(row);
        }
        if (current.get() == this)
            break;
    }
    return -1;
}

// Climbs as rowForView() does but stops at the row view, so the row view itself has a row and yet
// no column.
long NSTableView::columnForView(const std::shared_ptr<NSView>& view) const
{
    long row = rowForView(view);
    if (row < 0)
        return -1;
    for (auto current = view; current && current != m_rowViews[std::size_t(row)]; current = current->superview()) {
        auto& cells = m_cellViews[std::size_t(row)];
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (cells[column] == current)
                return long(column);
        }
    }
    return -1;
}

long NSTableView::selectedRow() const
{
    if (m_selection.empty())
        return -1;
    // The last selected row may have been deselected since. After selecting 2, adding 5 and
    // deselecting 5, the answer falls back to the highest selected index, 2.
    if (m_lastSelectedRow >= 0 && isRowSelected(m_lastSelectedRow))
        return m_lastSelectedRow;
    return long(*m_selection.lastIndex());
}

// Builds the new selection on the side and compares it with the current one, so selecting what is
// already selected notifies nobody. An empty set without extending clears the selection, whatever
// m_allowsEmptySelection says.
void NSTableView::selectRowIndexes(const NSIndexSet& indexes, bool byExtendingSelection)
{
    NSIndexSet valid = indexes;
    valid.removeIndexesFrom(std::size_t(numberOfRows()));
    NSIndexSet next = byExtendingSelection ? m_selection : NSIndexSet {};
    next.addIndexes(valid);
    // In single selection, newly given rows win over the old one: extending {1} by {4} gives {4}.
    if (!m_allowsMultipleSelection && next.count() > 1)
        next = valid.empty() ? NSIndexSet { *next.lastIndex() } : NSIndexSet { *valid.lastIndex() };
    // Done before the early return, so the shift-click anchor moves even when the selection stays
    // the same.
    if (auto last = valid.lastIndex())
        m_lastSelectedRow = long(*last);
    if (next == m_selection)
        return;
    m_selection = next;
    updateRowSelection();
    selectionDidChange();
}

void NSTableView::deselectRow(long row)
{
    if (!isRowSelected(row))
        return;
    m_selection.removeIndex(std::size_t(row));
    updateRowSelection();
    selectionDidChange();
}

void NSTableView::deselectAll()
{
    if (m_selection.empty())
        return;
    m_selection.removeAllIndexes();
    updateRowSelection();
    selectionDidChange();
}

void NSTableView::selectAll()
{
    if (!m_allowsMultipleSelection)
        return;
    selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(0, std::size_t(numberOfRows())), false);
}

// The index set is the source of truth; the flag in each row view is a copy that has to be
// refreshed after each change to it.
void NSTableView::updateRowSelection()
{
    for (std::size_t row = 0; row < m_rowViews.size(); ++row)
        m_rowViews[row]->setSelected(m_selection.containsIndex(row));
}

// Callers update m_selection and the row views first, so the delegate, told directly, and then the
// notification centre's observers can read the new state.
void NSTableView::selectionDidChange()
{
    auto notification = std::make_shared<NSNotification>(NSTableViewSelectionDidChangeNotification, shared_from_this());
    if (auto delegate = m_delegate.lock())
        delegate->tableViewSelectionDidChange(notification);
    NSNotificationCenter::defaultCenter()->postNotification(notification);
}

// Applies a click under the user rules: the delegate can refuse the whole change or single rows,
// and the empty-selection setting is respected. Row -1 means a click outside the rows, which
// clears the selection if that is allowed.
void NSTableView::userSelect(long row, unsigned long modifiers)
{
    auto delegate = m_delegate.lock();
    auto selectable = [&](long candidate) { return !delegate || delegate->shouldSelectRow(*this, candidate); };
    if (row < 0) {
        if (m_allowsEmptySelection && !m_selection.empty()
            && (!delegate || delegate->selectionShouldChangeInTableView(*this)))
            deselectAll();
        return;
    }
    if (delegate && !delegate->selectionShouldChangeInTableView(*this))
        return;
    // Command is tested before shift, so holding both toggles one row. In single selection both
    // keys are ignored and the click is a plain one.
    if (m_allowsMultipleSelection && (modifiers & kCommandKeyMask)) {
        if (isRowSelected(row)) {
            // The only selected row stays selected when an empty selection is not allowed.
            if (m_allowsEmptySelection || m_selection.count() > 1)
                deselectRow(row);
        } else if (selectable(row))
            selectRowIndexes(NSIndexSet { std::size_t(row) }, true);
        return;
    }
    // Without an earlier selected row there is no anchor, and the click is handled as a plain one.
    if (m_allowsMultipleSelection && (modifiers & kShiftKeyMask) && m_lastSelectedRow >= 0) {
        NSIndexSet range;
        for (long index = std::min(row, m_lastSelectedRow); index <= std::max(row, m_lastSelectedRow); ++index) {
            if (selectable(index))
                range.addIndex(std::size_t(index));
        }
        // selectRowIndexes() moves m_lastSelectedRow to the highest row of the range, so the
        // anchor is put back. With anchor 2, a shift-click on 5 selects 2 to 5, and a following
        // one on 0 adds 0 and 1 while 3 to 5 stay selected.
        long anchor = m_lastSelectedRow;
        selectRowIndexes(range, true);
        m_lastSelectedRow = anchor;
        return;
    }
    if (selectable(row))
        selectRowIndexes(NSIndexSet { std::size_t(row) }, false);
}

void NSTableView::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    if (!event || !isEnabled())
        return;
    // The clicked row and column are set before userSelect() runs, so delegate calls made from it
    // can read them.
    NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    m_clickedRow = rowAtPoint(point);
    m_clickedColumn = m_clickedRow >= 0 ? columnAtPoint(point) : -1;
    // Kept in window coordinates, the same as in mouseDragged(). Its presence marks a press still
    // under way, which the action and a drag both need.
    m_mouseDownPoint = event->locationInWindow();
    m_drag.reset();
    userSelect(m_clickedRow, event->modifierFlags());
}

void NSTableView::mouseDragged(const std::shared_ptr<NSEvent>& event)
{
    if (!event || !m_mouseDownPoint)
        return;
    NSPoint location = event->locationInWindow();
    if (!m_drag) {
        CGFloat distance = std::hypot(location.x - m_mouseDownPoint->x, location.y - m_mouseDownPoint->y);
        // A press outside the rows cannot become a drag, however far the pointer moves.
        if (distance < kDragThreshold || m_clickedRow < 0)
            return;
        if (!beginDrag(location)) {
            // When the data source has nothing to drag, the press is over: later movement does not
            // ask again and the release sends no action.
            m_mouseDownPoint.reset();
            return;
        }
    }
    dragMoved(location);
}

void NSTableView::mouseUp(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    // A release that ends a drag is not a click, so no action is sent.
    if (m_drag) {
        endDrag(event->locationInWindow());
        m_mouseDownPoint.reset();
        return;
    }
    if (!m_mouseDownPoint)
        return;
    m_mouseDownPoint.reset();
    // A double click with no double action set sends the ordinary action instead.
    if (event->clickCount() >= 2 && m_doubleAction)
        sendAction(m_doubleAction, target());
    else
        sendAction();
}

void NSTableView::editColumn(long column, long row, const std::shared_ptr<NSEvent>&, bool)
{
    auto field = firstEditableField(viewAtColumn(column, row));
    if (!field)
        return;
    // Going through the window lets it keep track of its first responder; a table outside a window
    // can only ask the field directly.
    if (auto window = this->window())
        window->makeFirstResponder(field);
    else
        field->becomeFirstResponder();
}

void NSTableView::setDraggingSourceOperationMask(unsigned mask, bool forLocal)
{
    (forLocal ? m_localDragMask : m_externalDragMask) = mask;
}

std::pair<long, NSTableViewDropOperation> NSTableView::proposedDrop(NSPoint point) const
{
    long row = rowAtPoint(point);
    // Above the first row the drop goes before row 0, below the last it goes after the end. In an
    // empty table both mean row 0.
    if (row < 0)
        return { point.y < 0 ? 0 : numberOfRows(), NSTableViewDropOperation::above };
    NSRect rect = rectOfRow(row);
    CGFloat offset = point.y - rect.origin.y;
    // For row 1 spanning y 19 to 38, a quarter is 4.75: y 22 proposes above row 1, y 28 on row 1,
    // and y 34 above row 2.
    if (offset < rect.size.height / 4)
        return { row, NSTableViewDropOperation::above };
    if (offset >= rect.size.height * 3 / 4)
        return { row + 1, NSTableViewDropOperation::above };
    return { row, NSTableViewDropOperation::on };
}

bool NSTableView::beginDrag(NSPoint windowPoint)
{
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return false;
    // Dragging a selected row takes the whole selection along; dragging an unselected one, such as
    // a row the delegate refused to select, takes that row alone.
    NSIndexSet rows = isRowSelected(m_clickedRow) ? m_selection : NSIndexSet { std::size_t(m_clickedRow) };
    auto pasteboard = makeObject<DragPasteboard>();
    bool wroteItems = false;
    for (auto row : rows) {
        if (auto item = dataSource->pasteboardWriterForRow(*this, long(row))) {
            pasteboard->writeItem(*item);
            wroteItems = true;
        }
    }
    if (wroteItems)
        dataSource->draggingSessionWillBegin(*this, windowPoint, rows);
    else if (!dataSource->writeRowsWithIndexes(*this, rows, *pasteboard))
        return false;
    auto info = makeObject<NSDraggingInfo>(pasteboard, shared_from_this(), m_localDragMask);
    // The target starts empty and is filled in by dragMoved(), which mouseDragged() calls right
    // after this returns true.
    m_drag = Drag { info, rows, {} };
    return true;
}

// Climbs from the view under the pointer to the nearest enclosing table, which may be another
// table in the same window. Without a window only this table can be found.
std::shared_ptr<NSTableView> NSTableView::tableUnder(NSPoint windowPoint) const
{
    std::shared_ptr<NSView> hit;
    if (auto window = this->window())
        hit = window->hitTestWindowPoint(windowPoint);
    else if (CGRectContainsPoint(bounds(), convertPointFromView(windowPoint, nullptr)))
        hit = std::static_pointer_cast<NSView>(std::const_pointer_cast<NSObject>(shared_from_this()));
    for (auto view = hit; view; view = view->superview()) {
        if (auto table = std::dynamic_pointer_cast<NSTableView>(view))
            return table;
    }
    return nullptr;
}

void NSTableView::validateDropAt(NSPoint point, NSDraggingInfo& info)
{
    // The data source receives row and operation by reference and may change them, so the row is
    // checked again below. A row equal to numberOfRows() is valid and means after the last one.
    auto [row, operation] = proposedDrop(point);
    unsigned result = NSDragOperationNone;
    if (auto dataSource = m_dataSource.lock())
        result = dataSource->validateDrop(*this, info, row, operation);
    // Only operations that the source table also permits survive; if none are left, the drop is
    // refused.
    result &= info.draggingSourceOperationMask();
    for (auto& rowView : m_rowViews)
        rowView->setTargetForDropOperation(false);
    if (result == NSDragOperationNone || row < 0 || row > numberOfRows()) {
        m_dropTarget.reset();
        m_validatedOperation = NSDragOperationNone;
        return;
    }
    m_dropTarget = std::make_pair(row, operation);
    m_validatedOperation = result;
    if (operation == NSTableViewDropOperation::on)
        if (auto rowView = rowViewAtRow(row))
            rowView->setTargetForDropOperation(true);
}

void NSTableView::dragMoved(NSPoint windowPoint)
{
    if (!m_drag)
        return;
    m_drag->info->setDraggingLocation(windowPoint);
    auto target = tableUnder(windowPoint);
    auto previous = m_drag->target.lock();
    // The table the pointer has left must forget its drop target and highlight, because it gets no
    // further calls for this drag.
    if (previous && previous != target) {
        previous->m_dropTarget.reset();
        previous->m_validatedOperation = NSDragOperationNone;
        for (auto& rowView : previous->m_rowViews)
            rowView->setTargetForDropOperation(false);
    }
    m_drag->target = target;
    if (!target)
        return;
    if (!sharesType(target->registeredDraggedTypes(), m_drag->info->draggingPasteboard()->types())) {
        target->m_dropTarget.reset();
        target->m_validatedOperation = NSDragOperationNone;
        return;
    }
    // Each table converts the window point itself, as the source and target have different
    // coordinates.
    target->validateDropAt(target->convertPointFromView(windowPoint, nullptr), *m_drag->info);
}

void NSTableView::endDrag(NSPoint windowPoint)
{
    // Validates once more at the release point, so the drop uses the final position and not that
    // of the last movement. A drag must be in progress when this is called.
    dragMoved(windowPoint);
    // The drag is moved out and cleared before acceptDrop() runs, so currentDrag() is already
    // nullptr if the data source asks.
    auto drag = std::move(*m_drag);
    m_drag.reset();
    unsigned operation = NSDragOperationNone;
    if (auto target = drag.target.lock(); target && target->m_dropTarget) {
        // Row and operation are copied before the target's state is reset, since the reset
        // destroys them.
        auto [row, dropOperation] = *target->m_dropTarget;
        unsigned validated = target->m_validatedOperation;
        target->m_dropTarget.reset();
        target->m_validatedOperation = NSDragOperationNone;
        for (auto& rowView : target->m_rowViews)
            rowView->setTargetForDropOperation(false);
        auto dataSource = target->m_dataSource.lock();
        if (dataSource && dataSource->acceptDrop(*target, *drag.info, row, dropOperation))
            operation = validated;
    }
    // The source's data source is told even when nothing was dropped; the operation is then
    // NSDragOperationNone.
    if (auto dataSource = m_dataSource.lock())
        dataSource->draggingSessionEnded(*this, windowPoint, operation);
}

// A size set from outside triggers a new layout, except while tile() is already running.
void NSTableView::setFrameSize(NSSize size)
{
    NSControl::setFrameSize(size);
    if (!m_tiling)
        tile();
}

void NSTableView::layout()
{
    NSControl::layout();
    tile();
}

void NSTableView::viewDidMoveToSuperview()
{
    NSControl::viewDidMoveToSuperview();
    // The new superview may be a clip view, which changes the width the columns have to fill.
    tile();
}

void NSTableView::drawRect(const NSRect&)
{
    NSRect area = bounds();
    if (m_backgroundColor) {
        m_backgroundColor->setFill();
        NSBezierPath::fillRect(area);
    }
    if (!m_alternatingRows)
        return;
    // A faint grey laid over the background colour tints rows 1, 3, 5 and so on, leaving row 0
    // plain. The stripes end with the last row and do not go on into the empty area.
    NSColor::colorWithWhite(0.5, 0.06)->setFill();
    for (long row = 1; row < numberOfRows(); row += 2)
        NSBezierPath::fillRect(rectOfRow(row));
}
