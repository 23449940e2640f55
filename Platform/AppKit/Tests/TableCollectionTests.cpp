/*
 * Runs a table view and a collection view inside scroll views and checks geometry, selection,
 * dragging and view reuse. One page object per fixture serves as both data source and delegate,
 * and appends its callbacks to a log; the tests compare that log with an expected list, so the
 * order of callbacks is checked as well as their presence. SetUp builds window, scroll view and
 * document view, connects the page, and creates the driver last because it needs the window. Tests
 * clear the log before a new step, since entries otherwise pile up.
 */
#include "ControlDriver.h"
#include "ControlTestSupport.h"
#include "NSCollectionView.h"
#include "NSCollectionViewFlowLayout.h"
#include "NSScrollView.h"
#include "NSTableView.h"
#include "NSTextField.h"
#include "UIDriver.h"

#include <gtest/gtest.h>

namespace {

const std::string kRowType = "public.utf8-plain-text";

// A list page: rows of names shown in labels, drag to reorder, every call logged.
class ListPage : public NSObject, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    // The expected row counts, positions and drag results in the table tests are worked out from
    // these four rows in this order.
    std::vector<std::string> rows { "Copy Path", "Cut", "Paste", "Services" };
    std::vector<std::string> log;
    // -1 matches no row, so all rows may be selected until a test sets an index here.
    long unselectableRow { -1 };
    // Picks the drag form: true offers a pasteboard item per row, false makes the page fall back
    // to writeRowsWithIndexes.
    bool useWriters { true };
    // Counts labels built from scratch, not labels handed out, so it stands still while the table
    // can reuse old ones.
    int viewsMade { 0 };

    long numberOfRowsInTableView(NSTableView&) override { return long(rows.size()); }
    std::shared_ptr<NSView> viewForTableColumn(NSTableView& table, const NSTableColumnRef& column, long row) override
    {
        // The cast also gives null when the table returns a view of another type, so that case
        // falls into the creation branch too.
        auto view = std::dynamic_pointer_cast<NSTextField>(table.makeViewWithIdentifier(column->identifier(), nullptr));
        if (!view) {
            view = NSTextField::labelWithString({});
            // Ties the new label to the column's identifier, under which the lookup above searches
            // after a reload.
            table.rememberIdentifier(view, column->identifier());
            ++viewsMade;
        }
        // Set on both paths: a reused label may still show the text of the row it served before.
        view->setStringValue(rows[std::size_t(row)]);
        return view;
    }
    bool shouldSelectRow(NSTableView&, long row) override
    {
        // Logged before the answer is worked out, so a refused row leaves an entry as well.
        log.push_back("shouldSelect " + std::to_string(row));
        return row != unselectableRow;
    }
    void tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&) override
    {
        log.push_back("selectionDidChange");
    }

    std::optional<DragPasteboard::Item> pasteboardWriterForRow(NSTableView&, long row) override
    {
        // Returns before logging, so a drag in the older form shows no "writer" entry.
        if (!useWriters)
            return std::nullopt;
        log.push_back("writer " + std::to_string(row));
        // The payload is the row index as decimal text, for example "0" for the first row;
        // acceptDrop turns it back into a number.
        auto text = std::to_string(row);
        return DragPasteboard::Item { { kRowType, Data(text.begin(), text.end()) } };
    }
    bool writeRowsWithIndexes(NSTableView&, const NSIndexSet& indexes, DragPasteboard& pasteboard) override
    {
        // Needs a non-empty index set, because lastIndex is dereferenced unchecked. With one
        // dragged row the last index is that row.
        log.push_back("writeRows " + std::to_string(*indexes.lastIndex()));
        pasteboard.declareTypes({ kRowType });
        return pasteboard.setString(std::to_string(*indexes.lastIndex()), kRowType);
    }
    void draggingSessionWillBegin(NSTableView&, NSPoint, const NSIndexSet&) override { log.push_back("willBegin"); }
    unsigned validateDrop(NSTableView&, NSDraggingInfo&, long& row, NSTableViewDropOperation& operation) override
    {
        // Repeats of the same target are logged once, so the expected lists do not depend on how
        // many pointer steps the driver makes over one spot.
        std::string entry
            = "validate " + std::to_string(row) + (operation == NSTableViewDropOperation::on ? " on" : " above");
        if (log.empty() || log.back() != entry)
            log.push_back(entry);
        // Accepts gaps between rows and refuses the rows themselves. The move value comes back as
        // "ended 16", a refusal as "ended 0".
        return operation == NSTableViewDropOperation::above ? NSDragOperationMove : NSDragOperationNone;
    }
    bool acceptDrop(NSTableView& table, NSDraggingInfo& info, long row, NSTableViewDropOperation) override
    {
        log.push_back("accept " + std::to_string(row));
        auto text = info.draggingPasteboard()->stringForType(kRowType);
        if (!text)
            return false;
        // std::stol throws on text that is not a number; here the text comes from the page's own
        // two writers.
        long from = std::stol(*text);
        // Gap numbers count the rows before the move. Dropping row 1 at gap 1 or at gap 2 would
        // leave the order as it is, so both are declined.
        if (from == row || from + 1 == row)
            return false;
        // Erasing a row above the gap shifts the gap up by one. Row 0 dropped at gap 3 goes to
        // index 2, while row 3 dropped at gap 1 goes to index 1.
        long to = from < row ? row - 1 : row;
        // A copy, taken before erase destroys or overwrites the element.
        auto moved = rows[std::size_t(from)];
        rows.erase(rows.begin() + from);
        rows.insert(rows.begin() + to, moved);
        table.reloadData();
        return true;
    }
    void draggingSessionEnded(NSTableView&, NSPoint, unsigned operation) override
    {
        log.push_back("ended " + std::to_string(operation));
    }
};

class TableTest : public AppKitTestFixture {
protected:
    void SetUp() override
    {
        AppKitTestFixture::SetUp();
        window = makeTestWindow({ 400, 300 });
        // The width of 300 here is what the row and column widths in the layout test are derived
        // from.
        scrollView = makeObject<NSScrollView>(NSRect { { 20, 20 }, { 300, 200 } });
        table = makeObject<NSTableView>();
        auto column = makeObject<NSTableColumn>("ToolNameView");
        column->setTitle("Display Name");
        // The layout test expects 297 instead of this width, because the last column is stretched.
        column->setWidth(150);
        table->addTableColumn(column);
        table->setRowHeight(30);
        // Data source and delegate must be in place before reloadData below, which asks them for
        // the rows and their views.
        table->setDataSource(page);
        table->setDelegate(page);
        table->setTarget(recorder);
        table->setAction("clicked:");
        table->setDoubleAction("doubleClicked:");
        scrollView->setDocumentView(table);
        window->contentView()->addSubview(scrollView);
        table->reloadData();
        driver = std::make_unique<UIDriver>(window);
    }

    NSRect rowCentre(long row) const { return table->rectOfRow(row); }
    void clickRow(long row, int clicks = 1, NSEventModifierFlags modifiers = 0)
    {
        NSRect rect = table->rectOfRow(row);
        // Horizontally 40 lies inside the single column; vertically the middle of the row keeps
        // the point clear of the spacing at its edges. The driver wants window coordinates, hence
        // the conversion.
        NSPoint point = driver->pointInWindow(*table, NSPoint { 40, CGRectGetMidY(rect) });
        driver->clickAt(point, clicks, modifiers);
    }

    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSScrollView> scrollView;
    std::shared_ptr<NSTableView> table;
    // Built with the fixture, before SetUp runs, so it can be handed to the table there.
    // GoogleTest makes a new fixture for each test, so rows and log start fresh.
    std::shared_ptr<ListPage> page = makeObject<ListPage>();
    std::shared_ptr<ActionRecorder> recorder = makeObject<ActionRecorder>();
    std::unique_ptr<UIDriver> driver;
};

TEST_F(TableTest, RowsStackUnderTheHeaderAndTheLastColumnFillsTheWidth)
{
    EXPECT_EQ(table->numberOfRows(), 4);
    // Each row is its height plus the vertical intercell spacing.
    EXPECT_EQ(table->rectOfRow(2), (NSRect { { 0, 64 }, { 300, 32 } }));
    // The 3 points taken off are the horizontal spacing between cells.
    EXPECT_EQ(table->tableColumns()[0]->width(), 300 - 3);
    // Half the spacing goes on either side of a cell: x is 3 / 2 = 1.5, and y is the row's top at
    // 32 plus 2 / 2 = 33.
    EXPECT_EQ(table->frameOfCellAtColumn(0, 1), (NSRect { { 1.5, 33 }, { 297, 30 } }));
    // The same cell measured from its row instead of the table, so y is 33 - 32 = 1.
    EXPECT_EQ(table->viewAtColumn(0, 1)->frame(), (NSRect { { 1.5, 1 }, { 297, 30 } }));
    // Row 2 covers y 64 up to 96, so 95 is still inside. Four rows of 32 end at 128, which already
    // belongs to no row.
    EXPECT_EQ(table->rowAtPoint({ 10, 95 }), 2);
    EXPECT_EQ(table->rowAtPoint({ 10, 128 }), -1);
    // The header sits above the clip view inside the scroll view.
    EXPECT_EQ(table->headerView()->superview(), scrollView);
    EXPECT_EQ(table->headerView()->frame().size.height, NSTableHeaderView::kDefaultHeight);
    EXPECT_EQ(
        scrollView->contentView()->frame(), (NSRect { { 0, 0 }, { 300, 200 - NSTableHeaderView::kDefaultHeight } }));

    // A scroll view that gets its table before its size (as pages make them) keeps the header's height.
    auto later = makeObject<NSScrollView>();
    auto other = makeObject<NSTableView>();
    other->addTableColumn(makeObject<NSTableColumn>("Name"));
    later->setDocumentView(other);
    // A height of 10 is less than the header needs; growing to 200 afterwards must bring back the
    // full header and leave 172 for the rows.
    later->setFrame({ { 0, 0 }, { 300, 10 } });
    later->setFrame({ { 0, 0 }, { 300, 200 } });
    EXPECT_EQ(other->headerView()->frame(), (NSRect { { 0, 172 }, { 300, NSTableHeaderView::kDefaultHeight } }));
    EXPECT_EQ(later->contentView()->frame(), (NSRect { { 0, 0 }, { 300, 172 } }));
}

TEST_F(TableTest, ClicksSelectThroughTheDelegateAndSendActions)
{
    clickRow(1);
    EXPECT_EQ(table->selectedRow(), 1);
    // The delegate is asked before the selection changes and told afterwards.
    EXPECT_EQ(page->log, (std::vector<std::string> { "shouldSelect 1", "selectionDidChange" }));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].action, "clicked:");
    EXPECT_EQ(table->clickedRow(), 1);

    page->log.clear();
    page->unselectableRow = 3;
    clickRow(3);
    EXPECT_EQ(table->selectedRow(), 1);
    // No "selectionDidChange" follows, because the refusal leaves row 1 selected.
    EXPECT_EQ(page->log, (std::vector<std::string> { "shouldSelect 3" }));

    // A click on a row that may not be selected is still a click.
    ASSERT_EQ(recorder->calls.size(), 2u);
    // A double click arrives as two clicks: the first sends the plain action and the second the
    // double action, so the count goes from 2 to 4.
    clickRow(2, 2);
    ASSERT_EQ(recorder->calls.size(), 4u);
    EXPECT_EQ(recorder->calls[2].action, "clicked:");
    EXPECT_EQ(recorder->calls[3].action, "doubleClicked:");
    EXPECT_EQ(table->clickedRow(), 2);

    // Below the rows: the selection empties.
    page->log.clear();
    // The rows end at y 128, so 150 hits the table's empty part.
    driver->clickAt(driver->pointInWindow(*table, NSPoint { 40, 150 }));
    EXPECT_EQ(table->selectedRow(), -1);
    // Emptying the selection asks no shouldSelect question, as there is no row to ask about.
    EXPECT_EQ(page->log, (std::vector<std::string> { "selectionDidChange" }));

    // Code selects without asking; without multiple selection only one row stays.
    page->log.clear();
    // False means replace, not extend. Of the two rows given, the last one is kept.
    table->selectRowIndexes({ 0, 3 }, false);
    EXPECT_EQ(table->selectedRowIndexes(), (NSIndexSet { 3 }));
    EXPECT_EQ(page->log, (std::vector<std::string> { "selectionDidChange" }));

    // Command-click adds and removes rows when multiple selection is on.
    table->setAllowsMultipleSelection(true);
    clickRow(0, 1, NSEventModifierFlagCommand);
    EXPECT_EQ(table->selectedRowIndexes(), (NSIndexSet { 0, 3 }));
    // Row 3 is already selected, so the same gesture now takes it out and leaves row 0.
    clickRow(3, 1, NSEventModifierFlagCommand);
    EXPECT_EQ(table->selectedRowIndexes(), (NSIndexSet { 0 }));

    // A disabled table does not react.
    table->setEnabled(false);
    // Taken after disabling, so the check below compares against this moment and not against a
    // fixed number.
    auto calls = recorder->calls.size();
    clickRow(1);
    EXPECT_EQ(table->selectedRowIndexes(), (NSIndexSet { 0 }));
    EXPECT_EQ(recorder->calls.size(), calls);
}

TEST_F(TableTest, DraggingARowRunsTheDragProtocolInOrderAndReorders)
{
    // Without this registration the table refuses the drop, as the next test shows.
    table->registerForDraggedTypes({ kRowType });
    ControlDriver controls(*driver);
    page->log.clear();
    controls.dragTableRow(*table, 0, 3);
    // The first validation names row 0 itself, since the pointer starts on the dragged row before
    // it reaches gap 3.
    EXPECT_EQ(page->log,
        (std::vector<std::string> { "shouldSelect 0", "selectionDidChange", "writer 0", "willBegin", "validate 0 on",
            "validate 3 above", "accept 3", "ended 16" }));
    EXPECT_EQ(page->rows, (std::vector<std::string> { "Cut", "Paste", "Copy Path", "Services" }));
    EXPECT_EQ(std::static_pointer_cast<NSTextField>(table->viewAtColumn(0, 2))->stringValue(), "Copy Path");
    EXPECT_TRUE(recorder->calls.empty()); // a drag is no click

    // To the end, through the older pasteboard form.
    page->useWriters = false;
    page->log.clear();
    // Gap 4 lies after the last row, so row 0 ends at index 3.
    controls.dragTableRow(*table, 0, 4);
    // "selectionDidChange" is missing because row 0 is still selected from the first drag, and
    // "willBegin" is missing because the older form does not report it.
    EXPECT_EQ(page->log,
        (std::vector<std::string> {
            "shouldSelect 0", "writeRows 0", "validate 0 on", "validate 4 above", "accept 4", "ended 16" }));
    EXPECT_EQ(page->rows, (std::vector<std::string> { "Paste", "Copy Path", "Services", "Cut" }));

    // A drop onto a row is refused by validation: no accept, nothing moves.
    page->log.clear();
    controls.dragTableRow(*table, 1, 2, NSTableViewDropOperation::on);
    EXPECT_EQ(page->log.back(), "ended 0");
    EXPECT_EQ(std::count(page->log.begin(), page->log.end(), "accept 2"), 0);
    EXPECT_EQ(page->rows, (std::vector<std::string> { "Paste", "Copy Path", "Services", "Cut" }));
}

TEST_F(TableTest, DropsNeedARegisteredTypeAndReloadReusesCellViews)
{
    ControlDriver controls(*driver);
    page->log.clear();
    // No dragged type is registered in this test, so the drag starts but validation is not called,
    // and it ends with operation 0.
    controls.dragTableRow(*table, 0, 3);
    EXPECT_EQ(page->log,
        (std::vector<std::string> { "shouldSelect 0", "selectionDidChange", "writer 0", "willBegin", "ended 0" }));

    // Counted here because the labels built by SetUp are already included.
    int made = page->viewsMade;
    auto before = table->viewAtColumn(0, 0);
    table->reloadData();
    EXPECT_EQ(page->viewsMade, made);
    EXPECT_NE(table->viewAtColumn(0, 0), nullptr);
    page->rows.push_back("New");
    table->reloadData();
    // Four labels can be reused for five rows, so exactly one more is built.
    EXPECT_EQ(page->viewsMade, made + 1);
    EXPECT_EQ(table->numberOfRows(), 5);
    (void)before;
}

// A grid page: a flow layout with one larger item through the delegate, selection logged.
class GridPage : public NSObject, public NSCollectionViewDataSource, public NSCollectionViewDelegateFlowLayout {
public:
    // With three items to a line, seven give two full lines and a single item on the last.
    long count { 7 };
    std::vector<std::string> log;
    std::optional<NSIndexPath> refused;

    long numberOfItemsInSection(NSCollectionView&, long) override { return count; }
    NSCollectionViewItemRef itemForRepresentedObjectAtIndexPath(
        NSCollectionView& view, const NSIndexPath& path) override
    {
        // Relies on SetUp having registered a class under this same identifier.
        auto item = view.makeItemWithIdentifier("AppItem", path);
        item->setRepresentedObject(Value(long(path.item)));
        return item;
    }
    std::optional<NSSize> sizeForItemAtIndexPath(
        NSCollectionView&, NSCollectionViewLayout&, const NSIndexPath& path) override
    {
        if (path.item == 6)
            return NSSize { 100, 40 };
        // No size of its own: the layout's item size of 80 × 60 applies.
        return std::nullopt;
    }
    NSIndexPathSet shouldSelectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet& proposed) override
    {
        // Logs the first path only, and needs a non-empty set. That is enough here, as the tests
        // click one item at a time.
        log.push_back("shouldSelect " + std::to_string(proposed.begin()->item));
        // An empty answer refuses the whole proposal, even if it holds other paths too.
        if (refused && proposed.count(*refused))
            return {};
        return proposed;
    }
    void didSelectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet& paths) override
    {
        log.push_back("didSelect " + std::to_string(paths.begin()->item));
    }
    void didDeselectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet& paths) override
    {
        log.push_back("didDeselect " + std::to_string(paths.begin()->item));
    }
};

class CollectionTest : public AppKitTestFixture {
protected:
    void SetUp() override
    {
        AppKitTestFixture::SetUp();
        window = makeTestWindow({ 400, 400 });
        scrollView = makeObject<NSScrollView>(NSRect { { 0, 0 }, { 320, 300 } });
        collection = makeObject<NSCollectionView>();
        layout = makeObject<NSCollectionViewFlowLayout>();
        layout->setItemSize({ 80, 60 });
        layout->setSectionInset(NSEdgeInsetsMake(10, 20, 10, 20));
        collection->setCollectionViewLayout(layout);
        // Has to come before the first layout, when the page asks for items under this identifier.
        collection->registerClassForItem<NSCollectionViewItem>("AppItem");
        collection->setDataSource(page);
        collection->setDelegate(page);
        collection->setSelectable(true);
        scrollView->setDocumentView(collection);
        window->contentView()->addSubview(scrollView);
        // Forces the layout now, so that the items and their frames exist when a test looks them
        // up.
        window->layoutIfNeeded();
        driver = std::make_unique<UIDriver>(window);
    }

    // Dereferences the item without a check, so the path must belong to an item the collection
    // currently holds.
    NSRect frameOf(std::size_t item) const { return collection->itemAtIndexPath({ 0, item })->view()->frame(); }

    std::shared_ptr<NSWindow> window;
    std::shared_ptr<NSScrollView> scrollView;
    std::shared_ptr<NSCollectionView> collection;
    std::shared_ptr<NSCollectionViewFlowLayout> layout;
    std::shared_ptr<GridPage> page = makeObject<GridPage>();
    std::unique_ptr<UIDriver> driver;
};

TEST_F(CollectionTest, FlowLayoutSpreadsFullLinesAndKeepsTheLastAtMinimumSpacing)
{
    // 280 points between the insets take three 80-point items; the 20 points left widen both gaps to 20.
    struct Case {
        std::size_t item;
        NSRect frame;
    };
    // Lines are 10 apart: the first starts at the inset of 10, the second at 10 + 60 + 10 = 80,
    // the third at 80 + 60 + 10 = 150.
    const Case cases[] = {
        { 0, { { 20, 10 }, { 80, 60 } } },
        { 1, { { 120, 10 }, { 80, 60 } } },
        { 2, { { 220, 10 }, { 80, 60 } } },
        { 3, { { 20, 80 }, { 80, 60 } } },
        { 5, { { 220, 80 }, { 80, 60 } } },
        // The last line holds the delegate's 100 × 40 item alone, at the left inset.
        { 6, { { 20, 150 }, { 100, 40 } } },
    };
    for (auto& each : cases) {
        SCOPED_TRACE(each.item);
        EXPECT_EQ(frameOf(each.item), each.frame);
    }
    // The height is the last line's top at 150, its 40 points, and the bottom inset of 10.
    EXPECT_EQ(layout->collectionViewContentSize(), (NSSize { 320, 200 }));
    EXPECT_EQ(collection->frame().size, (NSSize { 320, 300 })); // at least the visible height

    // A header shifts the section; a last line of two keeps the minimum spacing.
    layout->setHeaderReferenceSize({ 0, 30 });
    page->count = 5;
    collection->reloadData();
    // The second line starts at 30 + 10 + 60 + 10 = 110. Its second item starts at 20 + 80 + 10 =
    // 110, with the gap not widened.
    EXPECT_EQ(frameOf(4), (NSRect { { 110, 110 }, { 80, 60 } }));
    EXPECT_EQ(layout->layoutAttributesForSupplementaryView(NSCollectionElementKindSectionHeader, 0)->frame,
        (NSRect { { 0, 0 }, { 320, 30 } }));

    // Horizontal: a full column of four spreads over the 300-point height (20-point gaps); columns 10 apart.
    layout->setHeaderReferenceSize({});
    layout->setSectionInset({});
    // Five items would need 5 × 60 + 4 × 10 = 340 points, more than the height of 300, so a column
    // holds four and the 60 points left make three gaps of 20.
    layout->setScrollDirection(NSCollectionViewScrollDirection::horizontal);
    collection->reloadData();
    EXPECT_EQ(frameOf(1), (NSRect { { 0, 80 }, { 80, 60 } }));
    EXPECT_EQ(frameOf(3), (NSRect { { 0, 240 }, { 80, 60 } }));
    EXPECT_EQ(frameOf(4), (NSRect { { 90, 0 }, { 80, 60 } }));
    EXPECT_EQ(collection->frame().size, (NSSize { 320, 300 }));
}

TEST_F(CollectionTest, ClicksSelectThroughTheDelegateAndReloadReusesItems)
{
    auto item1 = collection->itemAtIndexPath({ 0, 1 });
    driver->click(*item1->view());
    EXPECT_EQ(page->log, (std::vector<std::string> { "shouldSelect 1", "didSelect 1" }));
    EXPECT_TRUE(item1->isSelected());

    page->log.clear();
    driver->click(*collection->itemAtIndexPath({ 0, 4 })->view());
    // The old item is deselected after the new one is approved and before it is reported as
    // selected.
    EXPECT_EQ(page->log, (std::vector<std::string> { "shouldSelect 4", "didDeselect 1", "didSelect 4" }));
    EXPECT_EQ(collection->selectionIndexPaths(), (NSIndexPathSet { { 0, 4 } }));

    page->log.clear();
    page->refused = NSIndexPath { 0, 2 };
    driver->click(*collection->itemAtIndexPath({ 0, 2 })->view());
    // A refusal leaves the old selection alone, so no deselection is logged either.
    EXPECT_EQ(page->log, (std::vector<std::string> { "shouldSelect 2" }));
    EXPECT_EQ(collection->selectionIndexPaths(), (NSIndexPathSet { { 0, 4 } }));

    collection->setSelectable(false);
    page->log.clear();
    driver->click(*collection->itemAtIndexPath({ 0, 3 })->view());
    // With selection off the delegate is not even asked.
    EXPECT_TRUE(page->log.empty());

    // The items taken down by a reload come back; the selection keeps the paths that still exist.
    std::set<NSCollectionViewItem*> before;
    for (auto& item : collection->visibleItems())
        before.insert(item.get());
    // Paths 0 to 2 remain, so the selected path 4 no longer exists and the selection must become
    // empty.
    page->count = 3;
    collection->reloadData();
    for (auto& item : collection->visibleItems())
        EXPECT_TRUE(before.count(item.get()));
    EXPECT_TRUE(collection->selectionIndexPaths().empty());
}

} // namespace
