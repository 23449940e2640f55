/*
 * Wraps a collection view in a scroll view and lets the owner configure it with handlers instead
 * of a delegate class. The view is delegate and data source of the inner collection view, so each
 * question arrives here and goes to the matching handler or gets a default answer. Scrolling
 * reaches the owner by another path: the clip view posts a bounds change, which the notification
 * centre brings to a selector that calls the scroll handler. Construction takes two steps, because
 * the wiring needs a shared pointer to the finished object.
 */
#include "QZCollectionView.h"

#include "NSClipView.h"
#include "NSCollectionViewFlowLayout.h"
#include "NSCollectionViewItem.h"
#include "NSColor.h"
#include "NSNotification.h"
#include "NSNotificationCenter.h"
#include "NSScrollView.h"
#include "QZCollectionClipView.h"
#include "Selector.h"

namespace {

// Gives nullptr for any other kind of layout, which the sizing methods below answer with zeros.
NSCollectionViewFlowLayout* asFlowLayout(NSCollectionViewLayout& layout)
{
    return dynamic_cast<NSCollectionViewFlowLayout*>(&layout);
}

} // namespace

// The setup cannot run in the constructor, since shared_from_this works only once a shared pointer
// owns the object.
std::shared_ptr<QZCollectionView> QZCollectionView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<QZCollectionView>(Passkey {}, frame);
    view->setupCollection();
    return view;
}

// Starts with an empty frame; the scroll view gets its real size later, in layout.
std::shared_ptr<QZCollectionView> QZCollectionView::withLayout(const NSCollectionViewLayoutRef& layout)
{
    auto view = withFrame({});
    view->m_collectionView->setCollectionViewLayout(layout);
    return view;
}

QZCollectionView::QZCollectionView(Passkey, const NSRect& frame)
    : NSView(frame)
    , m_collectionView(makeObject<NSCollectionView>())
    , m_scrollView(makeObject<NSScrollView>())
{
}

QZCollectionView::~QZCollectionView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// Lets the notification centre find the method by its text name. The text must match the one given
// to addObserver in setupCollection, and names not listed here are looked up in NSView's table.
const SelectorTable* QZCollectionView::selectorTable() const
{
    static const SelectorTable table(NSView::selectorTable(),
        { SelectorTable::action("clipViewBoundsChanged:", &QZCollectionView::clipViewBoundsChanged) });
    return &table;
}

// Made on first use, with bounds notifications switched on; without them clipViewBoundsChanged
// would hear nothing about scrolling.
const std::shared_ptr<QZCollectionClipView>& QZCollectionView::clipView()
{
    if (!m_clipView) {
        m_clipView = makeObject<QZCollectionClipView>();
        m_clipView->setPostsBoundsChangedNotifications(true);
    }
    return m_clipView;
}

void QZCollectionView::setupCollection()
{
    // The clip view goes in before the document view, because the document view is hosted by the
    // clip view. It must also be in place before the observer is added below, which names it as
    // the sender.
    m_scrollView->setContentView(clipView());
    m_scrollView->setDocumentView(m_collectionView);
    m_scrollView->setBorderType(NSBorderType::noBorder);
    m_scrollView->setContentInsets({ 0, 0, 0, 0 });
    m_scrollView->setDrawsBackground(false);
    m_scrollView->setScrollerStyle(NSScrollerStyle::overlay);
    m_scrollView->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    addSubview(m_scrollView);

    // From here on the inner view puts its questions to the forwarding methods at the end of this
    // class.
    auto self = std::static_pointer_cast<QZCollectionView>(shared_from_this());
    m_collectionView->setDelegate(self);
    m_collectionView->setDataSource(self);
    m_collectionView->setAllowsMultipleSelection(false);
    m_collectionView->setAllowsEmptySelection(true);
    m_collectionView->setSelectable(true);
    m_collectionView->setBackgroundColors({ NSColor::clearColor() });

    // Naming the clip view as the object limits the notifications to this one, so scrolling in
    // other views does not arrive here.
    NSNotificationCenter::defaultCenter()->addObserver(
        self, "clipViewBoundsChanged:", NSViewBoundsDidChangeNotification, m_scrollView->contentView());
}

// Checks the sender once more, so a direct call or a notification from another view is ignored,
// and then hands both inner views to the scroll handler.
void QZCollectionView::clipViewBoundsChanged(const NSObjectRef& argument)
{
    auto notification = std::dynamic_pointer_cast<NSNotification>(argument);
    if (!notification || !notification->object() || notification->object() != m_scrollView->contentView())
        return;
    if (m_scrollHandler)
        m_scrollHandler(*m_scrollView, *m_collectionView);
}

// The identifier registered here is the one an item handler must use when it asks the collection
// view for a reusable item.
void QZCollectionView::registerItem(NSCollectionView::ItemFactory factory, const std::string& identifier)
{
    m_collectionView->registerItemFactory(identifier, std::move(factory));
}

void QZCollectionView::registerSupplementary(
    NSCollectionView::ViewFactory factory, const std::string& kind, const std::string& identifier)
{
    m_collectionView->registerSupplementaryViewFactory(kind, identifier, std::move(factory));
}

void QZCollectionView::reloadData() { m_collectionView->reloadData(); }

// The types are registered on the inner collection view and not on this wrapper, as the inner view
// is the one that receives the drop and asks validateDrop.
void QZCollectionView::registerForDraggedTypes(const std::vector<std::string>& types)
{
    m_collectionView->registerForDraggedTypes(types);
}

void QZCollectionView::layout()
{
    NSView::layout();
    // The scroll view fills the whole wrapper after each layout pass, including the first one
    // after an empty initial frame.
    m_scrollView->setFrame(bounds());
}

// Forwarding: the handler when set, else the default.

long QZCollectionView::numberOfSectionsInCollectionView(NSCollectionView& view)
{
    // With no handlers set there is one section holding zero items, which shows as an empty grid.
    return m_numberOfSectionsHandler ? m_numberOfSectionsHandler(view) : 1;
}

long QZCollectionView::numberOfItemsInSection(NSCollectionView& view, long section)
{
    return m_numberOfItemsHandler ? m_numberOfItemsHandler(view, section) : 0;
}

NSCollectionViewItemRef QZCollectionView::itemForRepresentedObjectAtIndexPath(
    NSCollectionView& view, const NSIndexPath& indexPath)
{
    if (m_itemHandler)
        return m_itemHandler(view, indexPath);
    // A plain item stands in when no handler is set, because the collection view expects an object
    // here.
    return makeObject<NSCollectionViewItem>();
}

// An empty view stands in both when there is no handler and when the handler returns nullptr, so a
// handler may ignore the kinds it does not know.
std::shared_ptr<NSView> QZCollectionView::viewForSupplementaryElementOfKind(
    NSCollectionView& view, const std::string& kind, const NSIndexPath& indexPath)
{
    std::shared_ptr<NSView> supplementary;
    if (m_supplementaryViewHandler)
        supplementary = m_supplementaryViewHandler(view, kind, indexPath);
    return supplementary ? supplementary : makeObject<NSView>();
}

// The returned set is what gets selected. Returning the proposal accepts it whole, a smaller set
// narrows it and an empty set refuses it.
NSIndexPathSet QZCollectionView::shouldSelectItemsAtIndexPaths(NSCollectionView& view, const NSIndexPathSet& proposed)
{
    return m_shouldSelectHandler ? m_shouldSelectHandler(view, proposed) : proposed;
}

void QZCollectionView::didSelectItemsAtIndexPaths(NSCollectionView& view, const NSIndexPathSet& indexPaths)
{
    if (m_selectHandler)
        m_selectHandler(view, indexPaths);
}

// Works like the selection counterpart: the returned set is what gets deselected, and without a
// handler that is the whole proposal.
NSIndexPathSet QZCollectionView::shouldDeselectItemsAtIndexPaths(NSCollectionView& view, const NSIndexPathSet& proposed)
{
    return m_shouldDeselectHandler ? m_shouldDeselectHandler(view, proposed) : proposed;
}

void QZCollectionView::didDeselectItemsAtIndexPaths(NSCollectionView& view, const NSIndexPathSet& indexPaths)
{
    if (m_deselectHandler)
        m_deselectHandler(view, indexPaths);
}

bool QZCollectionView::canDragItemsAtIndexPaths(
    NSCollectionView& view, const NSIndexPathSet& indexPaths, const std::shared_ptr<NSEvent>& event)
{
    // Dragging is permitted by default, but that alone carries nothing: the pasteboard writer
    // below supplies no item until its handler is set.
    return m_canDragHandler ? m_canDragHandler(view, indexPaths, event) : true;
}

std::optional<DragPasteboard::Item> QZCollectionView::pasteboardWriterForItemAtIndexPath(
    NSCollectionView& view, const NSIndexPath& indexPath)
{
    return m_pasteboardWriterForItemHandler ? m_pasteboardWriterForItemHandler(view, indexPath) : std::nullopt;
}

// The index path and the drop operation are passed by reference, so the handler can move the drop
// to another place before it returns the operation. Without a handler every drop is refused.
unsigned QZCollectionView::validateDrop(NSCollectionView& view, NSDraggingInfo& info, NSIndexPath& proposedIndexPath,
    NSCollectionViewDropOperation& dropOperation)
{
    return m_validateDropHandler ? m_validateDropHandler(view, info, proposedIndexPath, dropOperation)
                                 : NSDragOperationNone;
}

bool QZCollectionView::acceptDrop(NSCollectionView& view, NSDraggingInfo& info, const NSIndexPath& indexPath,
    NSCollectionViewDropOperation dropOperation)
{
    // Accepting needs its own handler; a validated drop without one still ends as not accepted.
    return m_acceptDropHandler ? m_acceptDropHandler(view, info, indexPath, dropOperation) : false;
}

// The sizing methods from here on share one order: the handler, then the value set on the flow
// layout, then zero. A flow layout with an item size of 80 by 60 therefore keeps 80 by 60 until a
// handler is set.
std::optional<NSSize> QZCollectionView::sizeForItemAtIndexPath(
    NSCollectionView& view, NSCollectionViewLayout& layout, const NSIndexPath& indexPath)
{
    if (m_itemSizeHandler)
        return m_itemSizeHandler(view, indexPath);
    auto* flow = asFlowLayout(layout);
    return flow ? flow->itemSize() : NSSize { 0, 0 };
}

std::optional<NSEdgeInsets> QZCollectionView::insetForSectionAtIndex(
    NSCollectionView& view, NSCollectionViewLayout& layout, long section)
{
    // The handler is asked per section, whereas the flow layout's inset is one value for all
    // sections.
    if (m_sectionInsetHandler)
        return m_sectionInsetHandler(view, section);
    auto* flow = asFlowLayout(layout);
    return flow ? flow->sectionInset() : NSEdgeInsets { 0, 0, 0, 0 };
}

// Concerns the gap between successive lines: a flow layout set to 10 gives 10 here, and any other
// layout gives 0.
std::optional<CGFloat> QZCollectionView::minimumLineSpacingForSectionAtIndex(
    NSCollectionView& view, NSCollectionViewLayout& layout, long section)
{
    if (m_lineSpacingHandler)
        return m_lineSpacingHandler(view, section);
    auto* flow = asFlowLayout(layout);
    return flow ? flow->minimumLineSpacing() : 0;
}

// Concerns the gap between items of the same line, separate from the line spacing above.
std::optional<CGFloat> QZCollectionView::minimumInteritemSpacingForSectionAtIndex(
    NSCollectionView& view, NSCollectionViewLayout& layout, long section)
{
    if (m_itemSpacingHandler)
        return m_itemSpacingHandler(view, section);
    auto* flow = asFlowLayout(layout);
    return flow ? flow->minimumInteritemSpacing() : 0;
}

// A flow layout shows no header where the size is zero, so a header needs either this handler or a
// reference size on the layout.
std::optional<NSSize> QZCollectionView::referenceSizeForHeaderInSection(
    NSCollectionView& view, NSCollectionViewLayout& layout, long section)
{
    if (m_headerSizeHandler)
        return m_headerSizeHandler(view, section);
    auto* flow = asFlowLayout(layout);
    return flow ? flow->headerReferenceSize() : NSSize { 0, 0 };
}

// Mirrors the header method for the end of the section; a zero size likewise means no footer.
std::optional<NSSize> QZCollectionView::referenceSizeForFooterInSection(
    NSCollectionView& view, NSCollectionViewLayout& layout, long section)
{
    if (m_footerSizeHandler)
        return m_footerSizeHandler(view, section);
    auto* flow = asFlowLayout(layout);
    return flow ? flow->footerReferenceSize() : NSSize { 0, 0 };
}
