/*
 * Checks a view that wraps a grid in a scroll view, serves as the grid's data source and passes
 * its questions on to optional handlers. Some tests call the data source, delegate and layout
 * methods directly to compare the built-in answers with those of handlers; others go through the
 * grid or the clip view to see that the wiring works. Handlers have to be set before reloadData
 * for the grid to pick up their counts and sizes. Scrolling is observed through the clip view's
 * bounds changes, which is why the view must have those notifications switched on.
 */
#include "NSClipView.h"
#include "NSCollectionViewFlowLayout.h"
#include "NSCollectionViewItem.h"
#include "NSEvent.h"
#include "NSNotificationCenter.h"
#include "NSScrollView.h"
#include "PlatformTestFixture.h"
#include "QZCollectionView.h"

#include <gtest/gtest.h>

namespace {

class QZCollectionViewTest : public PlatformTestFixture { };

// A layout that is not a flow layout.
class PlainLayout : public NSCollectionViewLayout { };

TEST_F(QZCollectionViewTest, SetUpBuildsTheScrollingGrid)
{
    auto layout = makeObject<NSCollectionViewFlowLayout>();
    auto view = QZCollectionView::withLayout(layout);
    auto scroll = view->scrollView();
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->subviews()[0], scroll);
    EXPECT_EQ(scroll->documentView(), view->collectionView());
    // The scroll handler depends on this flag: without it the clip view would move and post
    // nothing.
    EXPECT_TRUE(scroll->contentView()->postsBoundsChangedNotifications());
    EXPECT_FALSE(scroll->drawsBackground());
    EXPECT_EQ(scroll->autoresizingMask(), 18u);
    EXPECT_EQ(view->collectionView()->collectionViewLayout(), layout);
    // The cast picks the data source base of the view, so the same base pointer is compared on
    // both sides.
    EXPECT_EQ(view->collectionView()->dataSource().get(), static_cast<NSCollectionViewDataSource*>(view.get()));
    EXPECT_TRUE(view->collectionView()->isSelectable());
    EXPECT_FALSE(view->collectionView()->allowsMultipleSelection());

    view->setFrameSize({ 300, 200 });
    // Setting the size alone is not enough for the check: the layout pass has to run before the
    // scroll view's frame is read. It then fills the whole 300 by 200.
    view->layoutSubtreeIfNeeded();
    EXPECT_EQ(scroll->frame(), (NSRect { { 0, 0 }, { 300, 200 } }));
}

TEST_F(QZCollectionViewTest, DefaultsWithoutHandlers)
{
    auto view = QZCollectionView::withFrame({ { 0, 0 }, { 200, 200 } });
    auto& grid = *view->collectionView();
    EXPECT_EQ(view->numberOfSectionsInCollectionView(grid), 1);
    EXPECT_EQ(view->numberOfItemsInSection(grid, 0), 0);
    // With no item handler the answer is still an object and not null, even for an empty index
    // path.
    EXPECT_TRUE(view->itemForRepresentedObjectAtIndexPath(grid, {}));
    EXPECT_TRUE(view->viewForSupplementaryElementOfKind(grid, NSCollectionElementKindSectionHeader, {}));
    NSIndexPathSet proposed { { 0, 1 }, { 0, 2 } };
    // Without a handler the proposed set comes back unchanged, so both paths may be selected or
    // deselected.
    EXPECT_EQ(view->shouldSelectItemsAtIndexPaths(grid, proposed), proposed);
    EXPECT_EQ(view->shouldDeselectItemsAtIndexPaths(grid, proposed), proposed);
    EXPECT_TRUE(view->canDragItemsAtIndexPaths(grid, proposed, nullptr));
    EXPECT_FALSE(view->pasteboardWriterForItemAtIndexPath(grid, {}));
    NSDraggingInfo info(nullptr, nullptr, 0);
    NSIndexPath path { 0, 3 };
    // validateDrop takes the path and operation by reference, so both need to be variables. With
    // no handler it returns 0 and leaves the path at { 0, 3 }.
    auto operation = NSCollectionViewDropOperation::before;
    EXPECT_EQ(view->validateDrop(grid, info, path, operation), 0u);
    EXPECT_EQ(path, (NSIndexPath { 0, 3 }));
    EXPECT_FALSE(view->acceptDrop(grid, info, path, operation));

    // Layout questions: the flow layout's own values, zero for any other layout.
    auto flow = makeObject<NSCollectionViewFlowLayout>();
    // Every value differs from the others, so an answer taken from the wrong property would show.
    // The inset is given as top, left, bottom, right, which makes right 4.
    flow->setItemSize({ 64, 48 });
    flow->setSectionInset({ 1, 2, 3, 4 });
    flow->setMinimumLineSpacing(7);
    flow->setMinimumInteritemSpacing(5);
    flow->setHeaderReferenceSize({ 10, 20 });
    flow->setFooterReferenceSize({ 30, 40 });
    EXPECT_EQ(*view->sizeForItemAtIndexPath(grid, *flow, {}), (NSSize { 64, 48 }));
    EXPECT_EQ(view->insetForSectionAtIndex(grid, *flow, 0)->right, 4);
    EXPECT_EQ(*view->minimumLineSpacingForSectionAtIndex(grid, *flow, 0), 7);
    EXPECT_EQ(*view->minimumInteritemSpacingForSectionAtIndex(grid, *flow, 0), 5);
    EXPECT_EQ(*view->referenceSizeForHeaderInSection(grid, *flow, 0), (NSSize { 10, 20 }));
    EXPECT_EQ(*view->referenceSizeForFooterInSection(grid, *flow, 0), (NSSize { 30, 40 }));
    // This layout has none of the flow properties. The questions must still return a value, and
    // that value is zero.
    PlainLayout plain;
    EXPECT_EQ(*view->sizeForItemAtIndexPath(grid, plain, {}), (NSSize { 0, 0 }));
    EXPECT_EQ(view->insetForSectionAtIndex(grid, plain, 0)->top, 0);
    EXPECT_EQ(*view->minimumLineSpacingForSectionAtIndex(grid, plain, 0), 0);
    EXPECT_EQ(*view->referenceSizeForFooterInSection(grid, plain, 0), (NSSize { 0, 0 }));
}

TEST_F(QZCollectionViewTest, HandlersAnswerAndTheGridUsesThem)
{
    auto layout = makeObject<NSCollectionViewFlowLayout>();
    auto view = QZCollectionView::withLayout(layout);
    view->setFrameSize({ 300, 300 });
    // The item handler below asks the grid for "item", so the identifier has to be registered
    // before the grid needs an item.
    view->registerItem<NSCollectionViewItem>("item");
    NSIndexPathSet selected;
    view->setNumberOfItemsHandler([](NSCollectionView&, long) { return 5; });
    view->setItemHandler([](NSCollectionView& grid, const NSIndexPath& indexPath) {
        return grid.makeItemWithIdentifier("item", indexPath);
    });
    view->setItemSizeHandler([](NSCollectionView&, const NSIndexPath&) { return NSSize { 40, 30 }; });
    // Returns a path other than the one proposed, which shows that the handler's set is used as it
    // is: { 0, 1 } goes in and { 0, 4 } comes out.
    view->setShouldSelectHandler([](NSCollectionView&, const NSIndexPathSet&) { return NSIndexPathSet { { 0, 4 } }; });
    view->setSelectHandler([&](NSCollectionView&, const NSIndexPathSet& paths) { selected = paths; });
    view->setSupplementaryViewHandler(
        [](NSCollectionView&, const std::string&, const NSIndexPath&) { return std::shared_ptr<NSView>(); });
    // Makes the grid ask again now that the handlers are in place. The 5 items and the 40 by 30
    // frames checked next come from those handlers, not from the layout's own settings.
    view->reloadData();
    auto& grid = *view->collectionView();
    EXPECT_EQ(grid.numberOfItemsInSection(0), 5);
    EXPECT_EQ(grid.frameForItemAtIndexPath({ 0, 2 }).size, (NSSize { 40, 30 }));
    EXPECT_EQ(view->shouldSelectItemsAtIndexPaths(grid, { { 0, 1 } }), (NSIndexPathSet { { 0, 4 } }));
    // Calls the delegate method directly, so this checks only the forwarding to the select handler
    // and not a real selection in the grid.
    view->didSelectItemsAtIndexPaths(grid, { { 0, 4 } });
    EXPECT_EQ(selected, (NSIndexPathSet { { 0, 4 } }));
    // A supplementary handler that gives no view still yields a view.
    EXPECT_TRUE(view->viewForSupplementaryElementOfKind(grid, NSCollectionElementKindSectionHeader, {}));

    view->registerForDraggedTypes({ "public.file-url" });
    // The types go on to the inner grid, and the outer view registers none for itself.
    EXPECT_TRUE(view->registeredDraggedTypes().empty());
    EXPECT_EQ(grid.registeredDraggedTypes(), (std::vector<std::string> { "public.file-url" }));
    // A handler can redirect the drop by writing to its reference arguments. Here { 0, 3 } with
    // before becomes { 0, 1 } with on, and the caller sees both changes along with the returned 1.
    view->setValidateDropHandler(
        [](NSCollectionView&, NSDraggingInfo&, NSIndexPath& path, NSCollectionViewDropOperation& operation) {
            path = { 0, 1 };
            operation = NSCollectionViewDropOperation::on;
            return 1u;
        });
    NSDraggingInfo info(nullptr, nullptr, 1);
    NSIndexPath path { 0, 3 };
    auto operation = NSCollectionViewDropOperation::before;
    EXPECT_EQ(view->validateDrop(grid, info, path, operation), 1u);
    EXPECT_EQ(path, (NSIndexPath { 0, 1 }));
    EXPECT_EQ(operation, NSCollectionViewDropOperation::on);
}

TEST_F(QZCollectionViewTest, ScrollHandlerHearsOnlyItsOwnClipView)
{
    auto view = QZCollectionView::withLayout(makeObject<NSCollectionViewFlowLayout>());
    int calls = 0;
    view->setScrollHandler([&](NSScrollView& scroll, NSCollectionView& grid) {
        EXPECT_EQ(&scroll, view->scrollView().get());
        EXPECT_EQ(&grid, view->collectionView().get());
        ++calls;
    });
    auto other = makeObject<NSClipView>();
    // The unrelated clip view posts the same kind of notification, so a count of 0 after it moves
    // shows that the handler is bound to one sender and not just to the notification name.
    other->setPostsBoundsChangedNotifications(true);
    other->setBoundsOrigin({ 0, 10 });
    EXPECT_EQ(calls, 0);
    // The same movement on the view's own clip view gives exactly one call, with the view's own
    // scroll view and grid as arguments.
    view->scrollView()->contentView()->setBoundsOrigin({ 0, 10 });
    EXPECT_EQ(calls, 1);
}

TEST_F(QZCollectionViewTest, WheelScrollsAHorizontalGridSideways)
{
    struct Case {
        CGFloat deltaX, deltaY;
        bool precise;
        CGFloat expectedX;
    };
    auto layout = makeObject<NSCollectionViewFlowLayout>();
    layout->setScrollDirection(NSCollectionViewScrollDirection::horizontal);
    auto view = QZCollectionView::withLayout(layout);
    int scrolled = 0;
    view->setScrollHandler([&](NSScrollView&, NSCollectionView&) { ++scrolled; });
    auto clip = view->scrollView()->contentView();
    int live = 0;
    // The block writes to a local by reference, so the token is kept to remove the observer before
    // that local goes away.
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSScrollViewDidLiveScrollNotification, view->scrollView(), nullptr, [&](auto&) { ++live; });
    // The step is the negated delta, times 20 when the deltas are not precise: -3 gives 60. The
    // larger delta wins, so a precise 5 against 2 gives -5. On a tie the vertical one is used: 2
    // and -2 give 40, where the horizontal one would give -40.
    for (auto c : { Case { 0, -3, false, 60 }, Case { 5, 2, true, -5 }, Case { 2, -2, false, 40 } }) {
        SCOPED_TRACE(c.expectedX);
        clip->setBoundsOrigin({ 0, 0 });
        // Zeroed after the origin is reset, because that reset can itself move the clip view and
        // call the scroll handler.
        scrolled = 0;
        clip->scrollWheel(NSEvent::event({ .type = NSEventType::scrollWheel,
            .deltaX = c.deltaX,
            .deltaY = c.deltaY,
            .hasPreciseScrollingDeltas = c.precise }));
        EXPECT_DOUBLE_EQ(clip->bounds().origin.x, c.expectedX);
        EXPECT_DOUBLE_EQ(clip->bounds().origin.y, 0);
        EXPECT_EQ(scrolled, 1); // one step, one call
    }
    // One live scroll notification for each of the three wheel events.
    EXPECT_EQ(live, 3);

    // A vertical grid leaves the wheel to the scroll view.
    layout->setScrollDirection(NSCollectionViewScrollDirection::vertical);
    clip->setBoundsOrigin({ 0, 0 });
    // The same -3 that moved the horizontal grid to 60 must now leave x at 0. The direction was
    // changed on the existing layout, so it has to be read at the time of the event.
    clip->scrollWheel(NSEvent::event({ .type = NSEventType::scrollWheel, .deltaY = -3 }));
    EXPECT_DOUBLE_EQ(clip->bounds().origin.x, 0);
    NSNotificationCenter::defaultCenter()->removeObserver(token.get());
}

} // namespace
