/*
 * Builds and runs the shared parts of a list page. A page makes its table first, wraps it in a
 * scroll view and lays the head check box over the header, repeating that placement on layout.
 * During a drag the rows are written to the pasteboard, the drop position is validated, and the
 * accepted drop is turned into a pair of indexes; the page itself changes its list.
 */
#include "ListPage.h"

#include "CheckState.h"
#include "FontMacro.h"
#include "NSAlert+Extensions.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSDraggingInfo.h"
#include "NSScrollView.h"
#include "NewCheckHeadView.h"
#include "QZLog.h"
#include "String+Size.h"
#include "StringLocal.h"
#include "TableRowReorder.h"

#include <algorithm>
#include <limits>

namespace ListPage {

namespace {

    constexpr CGFloat kTitleLimit = 200;
    constexpr CGFloat kHeadCheckInset = 5;

} // namespace

CGFloat titleWidth(const std::string& key, CGFloat minWidth, std::optional<CGFloat> maxWidth)
{
    // The text is measured within the maximum, then raised to the minimum, so the minimum wins: a
    // title 28 wide with a minimum of 40 gives 40.
    auto width
        = String::sizeWith(String::local(key), maxWidth.value_or(std::numeric_limits<CGFloat>::max()), Font(11.5))
              .width;
    return std::max(width, minWidth);
}

CGFloat enableColumnWidth() { return titleWidth("Enable", 0, kTitleLimit) + 20; }

CGFloat iconColumnWidth() { return titleWidth("Icon", 40, kTitleLimit); }

std::shared_ptr<BaseTableView> makeTable(const std::vector<Column>& columns, CGFloat rowHeight,
    const std::shared_ptr<NSTableViewDataSource>& dataSource, const std::shared_ptr<NSTableViewDelegate>& delegate)
{
    auto table = makeObject<BaseTableView>();
    table->setDelegate(delegate);
    table->setDataSource(dataSource);
    table->setBackgroundColor(NSColor::clearColor());
    table->setRowHeight(rowHeight);
    table->setAllowsColumnReordering(false);
    // The flag tells drags inside the application (true) from drags to other applications (false);
    // only the former may move rows.
    table->setDraggingSourceOperationMask(NSDragOperationMove, true);
    table->setDraggingSourceOperationMask(NSDragOperationNone, false);
    table->registerForDraggedTypes({ TableRowReorder::pasteboardType() });
    for (auto& column : columns) {
        auto tableColumn = makeObject<NSTableColumn>(column.identifier);
        // An empty key means no title and is not looked up as a localised string.
        tableColumn->setTitle(column.title.empty() ? "" : String::local(column.title));
        if (column.centredTitle)
            tableColumn->setHeaderAlignment(NSTextAlignment::center);
        // A column without a width of its own keeps the default (it takes the table's remaining width).
        if (column.width) {
            // A mask of 0 pins the column at this width when the table is resized.
            tableColumn->setWidth(*column.width);
            tableColumn->setResizingMask(column.resizesWithTable ? unsigned(NSTableColumnAutoresizingMask) : 0u);
        }
        table->addTableColumn(tableColumn);
    }
    return table;
}

std::shared_ptr<NSScrollView> makeScrollView(const std::shared_ptr<NSTableView>& table)
{
    auto scrollView = makeObject<NSScrollView>();
    scrollView->setDocumentView(table);
    scrollView->setDrawsBackground(false);
    scrollView->setBorderType(NSBorderType::bezelBorder);
    scrollView->setHasVerticalScroller(true);
    return scrollView;
}

void layoutHeadCheck(NSTableView& table, NewCheckHeadView& view)
{
    auto header = table.headerView();
    // A table without columns gives width 0, and one without a header gives height 0, so the box
    // is then invisible instead of the call failing.
    CGFloat width = table.tableColumns().empty() ? 0 : table.tableColumns().front()->width();
    view.setFrame({ { kHeadCheckInset, 0 }, { width, header ? header->frame().size.height : 0 } });
}

std::shared_ptr<NewCheckHeadView> addHeadCheck(NSTableView& table, std::function<void(bool)> handler)
{
    auto view = NewCheckHeadView::withFrame();
    layoutHeadCheck(table, *view);
    view->setEnableChangedHandler(std::move(handler));
    // Without a header the view is still returned, but it belongs to no view hierarchy and only
    // the caller holds it.
    if (auto header = table.headerView())
        header->addSubview(view);
    return view;
}

void showAllEnabled(NewCheckHeadView& view, bool allEnabled)
{
    // The stored flag and the button are separate states, and setting the flag does not touch the
    // button, so both are set here. Neither call runs the page's handler.
    view.setEnable(allEnabled);
    view.checkBtn()->setState(checkState(allEnabled));
}

unsigned validateDrop(NSTableViewDropOperation operation)
{
    return operation == NSTableViewDropOperation::above ? NSDragOperationMove : NSDragOperationNone;
}

bool writeDraggedRows(const NSIndexSet& rows, DragPasteboard& pasteboard, const std::string& logPrefix)
{
    std::string error;
    // A failed write is only logged, since the result tells the table whether to start the drag.
    if (!TableRowReorder::write(rows, pasteboard, error))
        QZLOG(logPrefix + "拖拽失败: " + error);
    return true;
}

std::optional<std::pair<std::size_t, std::size_t>> droppedMove(
    NSDraggingInfo& info, long row, std::size_t count, const std::string& logPrefix)
{
    auto read = TableRowReorder::read(*info.draggingPasteboard());
    if (read.status == TableRowReorder::ReadStatus::unreadable)
        QZLOG(logPrefix + "解析拖拽数据失败: " + read.error);
    // A pasteboard without the private type is refused silently; only data that is present but
    // malformed was logged above.
    if (read.status != TableRowReorder::ReadStatus::rows)
        return std::nullopt;
    return TableRowReorder::move(read.rows, row, count);
}

void confirmReset(const std::shared_ptr<NSWindow>& window, std::function<void()> reset)
{
    NSAlertShow(window,
        { .title = String::local("Kind tips"),
            .message = String::local("Reset page content"),
            .buttons = { String::local("Sure"), String::local("Cancel") } },
        [reset = std::move(reset)](long index) {
            // Index 0 is the first button in the list above, "Sure"; reordering the buttons would
            // change which one resets the page.
            if (index == 0 && reset)
                reset();
        });
}

} // namespace ListPage
