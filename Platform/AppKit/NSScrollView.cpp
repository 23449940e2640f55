/*
 * Shows a document through a clip view and fits the border, insets, scroller room and a table's
 * header around it. Setters that change the geometry store their value and call tile(), which
 * places the header, then the clip view, and brings the scroll position back into range. Wheel and
 * scroll-to-top requests are turned into a point for scrollToPoint(), which has the clip view
 * constrain it first. The clip view exists from construction but joins the view tree later, so
 * methods that need it there call ensureClipViewInstalled() first.
 */
#include "NSScrollView.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSNotificationCenter.h"
#include "NSTableView.h"

#include <algorithm>

namespace {
constexpr CGFloat kLegacyScrollerWidth = 15;
}

NSScrollView::NSScrollView(const NSRect& frame)
    : NSView(frame)
    , m_contentView(makeObject<NSClipView>())
{
    // Sets the clip view's frame only; it cannot join the view tree until a shared pointer owns
    // this object.
    tile();
}

void NSScrollView::ensureClipViewInstalled() const
{
    if (m_clipViewInstalled)
        return;
    // While the constructor runs no shared pointer owns this view yet, so the work is left to a
    // later call.
    if (weak_from_this().expired())
        return;
    // Set before addSubview() so that a call coming back here from it does not add the clip view
    // twice.
    m_clipViewInstalled = true;
    const_cast<NSScrollView*>(this)->addSubview(m_contentView);
}

const std::shared_ptr<NSClipView>& NSScrollView::contentView() const
{
    ensureClipViewInstalled();
    return m_contentView;
}

void NSScrollView::viewWillMoveToSuperview(const std::shared_ptr<NSView>& superview)
{
    NSView::viewWillMoveToSuperview(superview);
    ensureClipViewInstalled();
}

void NSScrollView::setContentView(std::shared_ptr<NSClipView> clipView)
{
    // Settles the one-time installation with the old clip view, so the addSubview() below is what
    // puts the new one into the tree.
    ensureClipViewInstalled();
    if (!clipView || clipView == m_contentView)
        return;
    auto document = m_contentView->documentView();
    bool draws = m_contentView->drawsBackground();
    auto color = m_contentView->backgroundColor();
    // The document leaves the old clip view before the new one takes it; the local pointer keeps
    // it alive in between.
    m_contentView->setDocumentView(nullptr);
    m_contentView->removeFromSuperview();
    m_contentView = std::move(clipView);
    m_contentView->setDrawsBackground(draws);
    if (color)
        m_contentView->setBackgroundColor(color);
    addSubview(m_contentView);
    tile();
    if (document)
        m_contentView->setDocumentView(document);
}

NSSize NSScrollView::contentSize() const
{
    NSRect rect = bounds();
    // Bezel and groove borders both take 2 points a side. A 200 x 100 frame with a line border, no
    // insets and a legacy vertical scroller gives 200 - 2 - 15 = 183 by 98.
    CGFloat border = m_borderType == NSBorderType::noBorder ? 0 : (m_borderType == NSBorderType::lineBorder ? 1 : 2);
    CGFloat width = rect.size.width - 2 * border - m_contentInsets.left - m_contentInsets.right;
    CGFloat height = rect.size.height - 2 * border - m_contentInsets.top - m_contentInsets.bottom;
    if (m_scrollerStyle == NSScrollerStyle::legacy) {
        if (m_hasVerticalScroller)
            width -= kLegacyScrollerWidth;
        if (m_hasHorizontalScroller)
            height -= kLegacyScrollerWidth;
    }
    return { std::max(0.0, width), std::max(0.0, height) };
}

void NSScrollView::setDocumentView(std::shared_ptr<NSView> view)
{
    ensureClipViewInstalled();
    m_contentView->setDocumentView(std::move(view));
    // Tiling follows the change of document because the header to show is looked up from it.
    tile();
}

void NSScrollView::tile()
{
    // Setting frames and tiling the table below can lead back here; the outer call finishes the
    // work.
    if (m_tiling)
        return;
    ensureClipViewInstalled();
    m_tiling = true;
    CGFloat border = m_borderType == NSBorderType::noBorder ? 0 : (m_borderType == NSBorderType::lineBorder ? 1 : 2);
    NSRect rect = bounds();
    NSSize size = contentSize();
    CGFloat top = border + m_contentInsets.top;
    // A table's header stays above the scrolled rows.
    auto table = std::dynamic_pointer_cast<NSTableView>(m_contentView->documentView());
    auto header = table ? table->headerView() : nullptr;
    // Compared before m_headerView is overwritten, so the header of a replaced table does not stay
    // behind.
    if (m_headerView && m_headerView != header)
        m_headerView->removeFromSuperview();
    m_headerView = header;
    if (header) {
        // The header keeps its own height; a scroll view too small for it gives the rows what is left.
        CGFloat headerHeight = header->frame().size.height;
        // Unflipped, y is measured up to the header's lower edge: with height 100, top 1 and a
        // header of 20 it is 79, while flipped it is 1.
        CGFloat headerY = isFlipped() ? rect.origin.y + top : CGRectGetMaxY(rect) - top - headerHeight;
        if (header->superview().get() != this)
            addSubview(header);
        header->setFrame({ { rect.origin.x + border + m_contentInsets.left, headerY }, { size.width, headerHeight } });
        // With 10 points left and a header of 20, the rows get height 0 rather than a negative
        // one.
        CGFloat taken = std::min(size.height, headerHeight);
        top += taken;
        size.height -= taken;
    }
    CGFloat y = isFlipped() ? rect.origin.y + top : CGRectGetMaxY(rect) - top - size.height;
    m_contentView->setFrame({ { rect.origin.x + border + m_contentInsets.left, y }, size });
    if (table)
        table->tile();
    // A new size can leave the old scroll origin outside the document's range, so it is
    // constrained again.
    m_contentView->scrollToPoint(m_contentView->constrainBoundsRect(m_contentView->bounds()).origin);
    m_tiling = false;
}

void NSScrollView::setHasVerticalScroller(bool has)
{
    m_hasVerticalScroller = has;
    tile();
}

void NSScrollView::setHasHorizontalScroller(bool has)
{
    m_hasHorizontalScroller = has;
    tile();
}

void NSScrollView::setScrollerStyle(NSScrollerStyle style)
{
    m_scrollerStyle = style;
    tile();
}

void NSScrollView::setBorderType(NSBorderType type)
{
    m_borderType = type;
    tile();
    setNeedsDisplay(true);
}

void NSScrollView::setDrawsBackground(bool draws)
{
    m_contentView->setDrawsBackground(draws);
    setNeedsDisplay(true);
}

void NSScrollView::setContentInsets(NSEdgeInsets insets)
{
    m_contentInsets = insets;
    tile();
}

void NSScrollView::scrollToPoint(NSPoint point)
{
    NSRect proposed = m_contentView->bounds();
    proposed.origin = point;
    m_contentView->scrollToPoint(m_contentView->constrainBoundsRect(proposed).origin);
}

void NSScrollView::scrollToTop()
{
    auto document = documentView();
    if (!document)
        return;
    NSRect frame = document->frame();
    // Unflipped, the top is at the largest y: a document from 0 to 500 seen through 100 points
    // scrolls to 400.
    CGFloat top = document->isFlipped() ? frame.origin.y : CGRectGetMaxY(frame) - m_contentView->bounds().size.height;
    scrollToPoint({ m_contentView->bounds().origin.x, top });
}

void NSScrollView::scrollWheel(const std::shared_ptr<NSEvent>& event)
{
    if (!event || !documentView())
        return;
    // Deltas that are not precise are scaled by the line scroll: at the default of 10, a delta of
    // 3 moves 30 points.
    CGFloat factor = event->hasPreciseScrollingDeltas() ? 1 : m_lineScroll;
    CGFloat dx = event->scrollingDeltaX() * factor;
    CGFloat dy = event->scrollingDeltaY() * factor;
    if (dx == 0 && dy == 0)
        return;
    auto center = NSNotificationCenter::defaultCenter();
    auto self = shared_from_this();
    // One event posts all three notifications, even when the constrained position does not change.
    center->postNotificationName(NSScrollViewWillStartLiveScrollNotification, self);
    // A positive delta moves the content down (towards the document's top).
    NSPoint origin = m_contentView->bounds().origin;
    origin.x -= dx;
    // From y 100, a delta of 30 leads to 70 when flipped and 130 when not; both are nearer the
    // top.
    origin.y += m_contentView->isFlipped() ? -dy : dy;
    scrollToPoint(origin);
    center->postNotificationName(NSScrollViewDidLiveScrollNotification, self);
    center->postNotificationName(NSScrollViewDidEndLiveScrollNotification, self);
}

void NSScrollView::setFrameSize(NSSize size)
{
    // The base class stores the size first, since tile() reads bounds().
    NSView::setFrameSize(size);
    tile();
}

void NSScrollView::layout()
{
    NSView::layout();
    tile();
}

void NSScrollView::drawRect(const NSRect&)
{
    if (m_borderType == NSBorderType::noBorder)
        return;
    NSColor::separatorColor()->setStroke();
    // The half-point inset keeps a stroke one point wide inside the bounds.
    NSBezierPath::bezierPathWithRect(CGRectInset(bounds(), 0.5, 0.5))->stroke();
}
