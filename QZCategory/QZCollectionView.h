/*
 * Presents a grid whose content, selection, dragging and layout metrics are supplied as closures
 * instead of by subclassing. A client makes the view through a factory, registers its item and
 * supplementary factories, sets handlers and reloads. From then on control runs the other way: the
 * inner collection view calls the data source, delegate and flow-layout overrides, and the stored
 * handlers are the state those overrides share. The handler signatures mirror the overrides
 * closely, so a change to one usually needs the same change to the other.
 */
#pragma once

#include "DragPasteboard.h"
#include "NSCollectionView.h"
#include "NSDraggingInfo.h"
#include "NSView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The event, scroll view and clip view appear in this header only behind references or shared_ptr,
// so incomplete types are enough; code that calls into them needs their own headers.
class NSEvent;
class NSNotification;
class NSScrollView;
class QZCollectionClipView;

// A scrolling grid configured with closures: it builds and owns a scroll view, its own clip view and a
// collection view, is the collection view's data source and (flow-layout) delegate, and answers each callback
// through the matching handler when one is set, else with the platform's usual default. Handlers that need
// their owner should capture it weakly. Main thread.
class QZCollectionView : public NSView, public NSCollectionViewDataSource, public NSCollectionViewDelegateFlowLayout {
    // Private, so outside code cannot name it. The constructor has to be public for
    // std::make_shared to reach it, and this parameter steers callers to the factories, which
    // return a shared owner.
    struct Passkey { };

public:
    using NumberOfSectionsHandler = std::function<long(NSCollectionView&)>;
    using NumberOfItemsHandler = std::function<long(NSCollectionView&, long section)>;
    using ItemHandler = std::function<NSCollectionViewItemRef(NSCollectionView&, const NSIndexPath&)>;
    using SupplementaryViewHandler
        = std::function<std::shared_ptr<NSView>(NSCollectionView&, const std::string& kind, const NSIndexPath&)>;
    using ShouldSelectHandler = std::function<NSIndexPathSet(NSCollectionView&, const NSIndexPathSet&)>;
    using SelectHandler = std::function<void(NSCollectionView&, const NSIndexPathSet&)>;
    using ShouldDeselectHandler = std::function<NSIndexPathSet(NSCollectionView&, const NSIndexPathSet&)>;
    using DeselectHandler = std::function<void(NSCollectionView&, const NSIndexPathSet&)>;
    using ScrollHandler = std::function<void(NSScrollView&, NSCollectionView&)>;
    using CanDragHandler
        = std::function<bool(NSCollectionView&, const NSIndexPathSet&, const std::shared_ptr<NSEvent>&)>;
    using PasteboardWriterForItemHandler
        = std::function<std::optional<DragPasteboard::Item>(NSCollectionView&, const NSIndexPath&)>;
    using ValidateDropHandler = std::function<unsigned(NSCollectionView&, NSDraggingInfo&,
        NSIndexPath& proposedIndexPath, NSCollectionViewDropOperation& dropOperation)>;
    using AcceptDropHandler
        = std::function<bool(NSCollectionView&, NSDraggingInfo&, const NSIndexPath&, NSCollectionViewDropOperation)>;
    using ItemSizeHandler = std::function<NSSize(NSCollectionView&, const NSIndexPath&)>;
    using SectionInsetHandler = std::function<NSEdgeInsets(NSCollectionView&, long section)>;
    using LineSpacingHandler = std::function<CGFloat(NSCollectionView&, long section)>;
    using ItemSpacingHandler = std::function<CGFloat(NSCollectionView&, long section)>;
    using HeaderSizeHandler = std::function<NSSize(NSCollectionView&, long section)>;
    using FooterSizeHandler = std::function<NSSize(NSCollectionView&, long section)>;

    // The frame initialiser and the layout initialiser (an empty frame, then the layout); both set the view up.
    static std::shared_ptr<QZCollectionView> withFrame(const NSRect& frame);
    static std::shared_ptr<QZCollectionView> withLayout(const NSCollectionViewLayoutRef& layout);
    QZCollectionView(Passkey, const NSRect& frame);
    ~QZCollectionView() override;

    // Returned by reference to the member: copy the shared pointer if the view must outlive a
    // later setter call or this object.
    const NSCollectionViewRef& collectionView() const { return m_collectionView; }
    // Replaces the stored pointer and nothing more. The data source, delegate and scroll view
    // links of the old and new views stay as they were.
    void setCollectionView(NSCollectionViewRef view) { m_collectionView = std::move(view); }
    const std::shared_ptr<NSScrollView>& scrollView() const { return m_scrollView; }
    void setScrollView(std::shared_ptr<NSScrollView> view) { m_scrollView = std::move(view); }

    // The collection view's registrations; a null factory removes one.
    void registerItem(NSCollectionView::ItemFactory, const std::string& identifier);
    // Item appears in no parameter, so it has to be spelled out, as in
    // registerItem<MyItem>("cell"). The lambda captures nothing, so it can safely outlive the
    // caller, and each call of it runs makeObject<Item>().
    template <typename Item> void registerItem(const std::string& identifier)
    {
        registerItem([] { return makeObject<Item>(); }, identifier);
    }
    // Kind and identifier are both strings, so swapping them still compiles; kind comes first.
    void registerSupplementary(NSCollectionView::ViewFactory, const std::string& kind, const std::string& identifier);
    // Call this after the data behind the count and item handlers changes, because the collection
    // view goes on working from the counts it last asked for.
    void reloadData();

    // Plain stored closures: assigning one neither reloads nor lays out.
    const NumberOfSectionsHandler& numberOfSectionsHandler() const { return m_numberOfSectionsHandler; }
    // Taken by value and moved, so a temporary closure is not copied. Passing nullptr empties the
    // handler again. Replacing one destroys the old closure with its captures, so a handler that
    // replaces itself while running must not use its captures afterwards.
    void setNumberOfSectionsHandler(NumberOfSectionsHandler handler) { m_numberOfSectionsHandler = std::move(handler); }
    // An unset handler comes back as an empty std::function. Test it before calling, since calling
    // an empty one throws std::bad_function_call.
    const NumberOfItemsHandler& numberOfItemsHandler() const { return m_numberOfItemsHandler; }
    void setNumberOfItemsHandler(NumberOfItemsHandler handler) { m_numberOfItemsHandler = std::move(handler); }
    const ItemHandler& itemHandler() const { return m_itemHandler; }
    // The item handler must agree with the two count handlers: it is asked for index paths within
    // the counts they reported.
    void setItemHandler(ItemHandler handler) { m_itemHandler = std::move(handler); }
    const SupplementaryViewHandler& supplementaryViewHandler() const { return m_supplementaryViewHandler; }
    void setSupplementaryViewHandler(SupplementaryViewHandler handler)
    {
        m_supplementaryViewHandler = std::move(handler);
    }
    const ShouldSelectHandler& shouldSelectHandler() const { return m_shouldSelectHandler; }
    void setShouldSelectHandler(ShouldSelectHandler handler) { m_shouldSelectHandler = std::move(handler); }
    const SelectHandler& selectHandler() const { return m_selectHandler; }
    void setSelectHandler(SelectHandler handler) { m_selectHandler = std::move(handler); }
    const ShouldDeselectHandler& shouldDeselectHandler() const { return m_shouldDeselectHandler; }
    void setShouldDeselectHandler(ShouldDeselectHandler handler) { m_shouldDeselectHandler = std::move(handler); }
    const DeselectHandler& deselectHandler() const { return m_deselectHandler; }
    void setDeselectHandler(DeselectHandler handler) { m_deselectHandler = std::move(handler); }
    // Matches none of the data source or delegate callbacks declared below. It is given the scroll
    // view as well as the collection view, so it can read the visible position directly.
    const ScrollHandler& scrollHandler() const { return m_scrollHandler; }
    void setScrollHandler(ScrollHandler handler) { m_scrollHandler = std::move(handler); }
    const CanDragHandler& canDragHandler() const { return m_canDragHandler; }
    void setCanDragHandler(CanDragHandler handler) { m_canDragHandler = std::move(handler); }
    const PasteboardWriterForItemHandler& pasteboardWriterForItemHandler() const
    {
        return m_pasteboardWriterForItemHandler;
    }
    // The handler returns an optional, the same type as the delegate method, so unlike the size
    // and spacing handlers it can decline a single item by returning std::nullopt.
    void setPasteboardWriterForItemHandler(PasteboardWriterForItemHandler handler)
    {
        m_pasteboardWriterForItemHandler = std::move(handler);
    }
    const ValidateDropHandler& validateDropHandler() const { return m_validateDropHandler; }
    void setValidateDropHandler(ValidateDropHandler handler) { m_validateDropHandler = std::move(handler); }
    const AcceptDropHandler& acceptDropHandler() const { return m_acceptDropHandler; }
    void setAcceptDropHandler(AcceptDropHandler handler) { m_acceptDropHandler = std::move(handler); }
    const ItemSizeHandler& itemSizeHandler() const { return m_itemSizeHandler; }
    // Returns a plain NSSize, so once set it has to give a size for every index path it is asked
    // about; it cannot fall back to the default for some of them.
    void setItemSizeHandler(ItemSizeHandler handler) { m_itemSizeHandler = std::move(handler); }
    const SectionInsetHandler& sectionInsetHandler() const { return m_sectionInsetHandler; }
    void setSectionInsetHandler(SectionInsetHandler handler) { m_sectionInsetHandler = std::move(handler); }
    const LineSpacingHandler& lineSpacingHandler() const { return m_lineSpacingHandler; }
    void setLineSpacingHandler(LineSpacingHandler handler) { m_lineSpacingHandler = std::move(handler); }
    const ItemSpacingHandler& itemSpacingHandler() const { return m_itemSpacingHandler; }
    void setItemSpacingHandler(ItemSpacingHandler handler) { m_itemSpacingHandler = std::move(handler); }
    const HeaderSizeHandler& headerSizeHandler() const { return m_headerSizeHandler; }
    void setHeaderSizeHandler(HeaderSizeHandler handler) { m_headerSizeHandler = std::move(handler); }
    const FooterSizeHandler& footerSizeHandler() const { return m_footerSizeHandler; }
    void setFooterSizeHandler(FooterSizeHandler handler) { m_footerSizeHandler = std::move(handler); }

    // The types are registered on the inner collection view; the wrapper registers nothing.
    void registerForDraggedTypes(const std::vector<std::string>&) override;
    void layout() override;
    const SelectorTable* selectorTable() const override;

    // Data source.
    long numberOfSectionsInCollectionView(NSCollectionView&) override;
    long numberOfItemsInSection(NSCollectionView&, long section) override;
    NSCollectionViewItemRef itemForRepresentedObjectAtIndexPath(NSCollectionView&, const NSIndexPath&) override;
    std::shared_ptr<NSView> viewForSupplementaryElementOfKind(
        NSCollectionView&, const std::string& kind, const NSIndexPath&) override;
    // Delegate.
    NSIndexPathSet shouldSelectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&) override;
    // Reports a selection that has already happened, so it cannot veto one; that is the job of the
    // should-select call before it.
    void didSelectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&) override;
    // The returned set is the answer: paths left out of it stay selected, and an empty set blocks
    // the whole deselection.
    NSIndexPathSet shouldDeselectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&) override;
    void didDeselectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&) override;
    bool canDragItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&, const std::shared_ptr<NSEvent>&) override;
    // No value means that this item supplies nothing to drag.
    std::optional<DragPasteboard::Item> pasteboardWriterForItemAtIndexPath(
        NSCollectionView&, const NSIndexPath&) override;
    // The index path and drop operation are non-const references, so a handler can move the
    // proposed target, for example from on an item to before it. The result is a mask of drag
    // operations, and zero refuses the drop.
    unsigned validateDrop(NSCollectionView&, NSDraggingInfo&, NSIndexPath&, NSCollectionViewDropOperation&) override;
    // Here the target arrives by const reference and by value: it is settled, and can be read but
    // no longer moved. The result says whether the drop was taken.
    bool acceptDrop(NSCollectionView&, NSDraggingInfo&, const NSIndexPath&, NSCollectionViewDropOperation) override;
    // Flow layout.
    std::optional<NSSize> sizeForItemAtIndexPath(
        NSCollectionView&, NSCollectionViewLayout&, const NSIndexPath&) override;
    // The flow-layout methods return optionals, where std::nullopt means no answer from the
    // delegate. They also receive the layout object, which the handlers do not; a handler that
    // needs it must get it from the collection view.
    std::optional<NSEdgeInsets> insetForSectionAtIndex(NSCollectionView&, NSCollectionViewLayout&, long) override;
    // In a vertically scrolling grid this is the gap between rows.
    std::optional<CGFloat> minimumLineSpacingForSectionAtIndex(
        NSCollectionView&, NSCollectionViewLayout&, long) override;
    // The gap between neighbours in one row, and only a minimum, since the layout may widen it to
    // fill the row. With no insets, a width of 320, items 100 wide and a spacing of 10, three
    // items fit exactly: 3 * 100 + 2 * 10 = 320.
    std::optional<CGFloat> minimumInteritemSpacingForSectionAtIndex(
        NSCollectionView&, NSCollectionViewLayout&, long) override;
    // A vertically scrolling flow layout uses only the height and a horizontal one only the width;
    // zero in that dimension means no header.
    std::optional<NSSize> referenceSizeForHeaderInSection(NSCollectionView&, NSCollectionViewLayout&, long) override;
    std::optional<NSSize> referenceSizeForFooterInSection(NSCollectionView&, NSCollectionViewLayout&, long) override;

private:
    void setupCollection();
    const std::shared_ptr<QZCollectionClipView>& clipView();
    // The notification arrives as a general object reference, so it needs a cast before its own
    // fields can be read.
    void clipViewBoundsChanged(const NSObjectRef& notification);

    NSCollectionViewRef m_collectionView;
    std::shared_ptr<NSScrollView> m_scrollView;
    // Held by its concrete type, so its own methods can be reached without a cast. Unlike the two
    // views above it has no public getter or setter.
    std::shared_ptr<QZCollectionClipView> m_clipView;
    // Each handler is empty until its setter runs, and lives as long as this object unless
    // replaced. A closure holding a shared pointer back to this view would therefore form a cycle
    // that keeps both alive.
    NumberOfSectionsHandler m_numberOfSectionsHandler;
    NumberOfItemsHandler m_numberOfItemsHandler;
    ItemHandler m_itemHandler;
    SupplementaryViewHandler m_supplementaryViewHandler;
    ShouldSelectHandler m_shouldSelectHandler;
    SelectHandler m_selectHandler;
    ShouldDeselectHandler m_shouldDeselectHandler;
    DeselectHandler m_deselectHandler;
    ScrollHandler m_scrollHandler;
    CanDragHandler m_canDragHandler;
    PasteboardWriterForItemHandler m_pasteboardWriterForItemHandler;
    ValidateDropHandler m_validateDropHandler;
    AcceptDropHandler m_acceptDropHandler;
    ItemSizeHandler m_itemSizeHandler;
    SectionInsetHandler m_sectionInsetHandler;
    LineSpacingHandler m_lineSpacingHandler;
    ItemSpacingHandler m_itemSpacingHandler;
    HeaderSizeHandler m_headerSizeHandler;
    FooterSizeHandler m_footerSizeHandler;
};

using QZCollectionViewRef = std::shared_ptr<QZCollectionView>;
