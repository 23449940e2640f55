/*
 * Shows a window onto a document view by moving its own bounds origin, while the document's frame
 * stays put. The document is a subview, so its frame and these bounds share one coordinate space
 * and can be compared directly. Orientation follows the document, which decides whether its top is
 * the low or the high y.
 */
#include "NSClipView.h"

#include "NSColor.h"
#include "NSGraphicsContext.h"

#include <algorithm>

NSClipView::NSClipView(const NSRect& frame)
    : NSView(frame)
{
    // What lies outside the visible part of the document is not drawn.
    setWantsLayer(true);
}

void NSClipView::setDocumentView(std::shared_ptr<NSView> view)
{
    if (m_documentView)
        m_documentView->removeFromSuperview();
    // Set before scrolling, because isFlipped() and constrainBoundsRect() read it.
    m_documentView = std::move(view);
    if (!m_documentView)
        return;
    addSubview(m_documentView);
    NSRect document = m_documentView->frame();
    NSRect visible = bounds();
    // Unflipped, the top is the high y: a document from 0 to 500 in a view 200 high starts at 300.
    CGFloat top = m_documentView->isFlipped() ? document.origin.y : CGRectGetMaxY(document) - visible.size.height;
    scrollToPoint(constrainBoundsRect({ { document.origin.x, top }, visible.size }).origin);
}

bool NSClipView::isFlipped() const { return m_documentView ? m_documentView->isFlipped() : false; }

NSRect NSClipView::documentRect() const
{
    if (!m_documentView)
        return bounds();
    NSRect document = m_documentView->frame();
    NSRect visible = bounds();
    // Only the size grows to fill the view; the origin stays the document's.
    document.size.width = std::max(document.size.width, visible.size.width);
    document.size.height = std::max(document.size.height, visible.size.height);
    return document;
}

NSRect NSClipView::documentVisibleRect() const
{
    if (!m_documentView)
        return bounds();
    return m_documentView->convertRectFromView(bounds(), this);
}

NSRect NSClipView::constrainBoundsRect(const NSRect& proposed) const
{
    NSRect document = m_documentView ? m_documentView->frame() : bounds();
    NSRect result = proposed;
    auto clamp = [](CGFloat origin, CGFloat length, CGFloat documentOrigin, CGFloat documentLength, bool fromHigh) {
        // Also keeps std::clamp's upper limit from falling below its lower one. From the high end,
        // a document 100 long at 0 in a view of 300 gives -200.
        if (documentLength <= length)
            return fromHigh ? documentOrigin + documentLength - length : documentOrigin;
        // With a document 500 long at 0 and a view of 200, a proposed 450 becomes 300.
        return std::clamp(origin, documentOrigin, documentOrigin + documentLength - length);
    };
    result.origin.x = clamp(proposed.origin.x, proposed.size.width, document.origin.x, document.size.width, false);
    // An unflipped document smaller than the view is shown from its top (its high y).
    result.origin.y
        = clamp(proposed.origin.y, proposed.size.height, document.origin.y, document.size.height, !isFlipped());
    return result;
}

void NSClipView::scrollToPoint(NSPoint point) { setBoundsOrigin(point); }

void NSClipView::drawRect(const NSRect&)
{
    if (!m_drawsBackground)
        return;
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    (m_backgroundColor ? m_backgroundColor : NSColor::controlBackgroundColor())->setFill();
    context->fillRect(bounds());
}
