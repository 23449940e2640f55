/*
 * Paints a row in layers, background first, then selection, then the drop outline, so each covers
 * what came before. Background and selection are virtual steps, so a subclass can replace one and
 * keep the order.
 */
#include "NSTableRowView.h"

#include "NSBezierPath.h"
#include "NSColor.h"

NSTableRowView::NSTableRowView(const NSRect& frame)
    : NSView(frame)
{
}

void NSTableRowView::setSelected(bool selected)
{
    m_selected = selected;
    setNeedsDisplay(true);
}

void NSTableRowView::setBackgroundColor(std::shared_ptr<NSColor> color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void NSTableRowView::drawBackgroundInRect(const NSRect& rect)
{
    if (!m_backgroundColor)
        return;
    m_backgroundColor->setFill();
    NSBezierPath::fillRect(rect);
}

void NSTableRowView::drawSelectionInRect(const NSRect& rect)
{
    // The grey for a row without emphasis is mostly transparent, so the background shows through
    // it.
    auto color = m_emphasized ? NSColor::controlAccentColor() : NSColor::colorWithWhite(0.5, 0.3);
    color->setFill();
    NSBezierPath::bezierPathWithRoundedRect(CGRectInset(rect, 4, 0), 5, 5)->fill();
}

void NSTableRowView::drawRect(const NSRect&)
{
    NSRect rect = bounds();
    drawBackgroundInRect(rect);
    if (m_selected && m_drawsSelection)
        drawSelectionInRect(rect);
    if (m_dropTarget) {
        NSColor::controlAccentColor()->setStroke();
        // A 2-point stroke reaches 1 point outside its path, so the 1.5 inset keeps the outline
        // half a point inside the row.
        auto outline = NSBezierPath::bezierPathWithRoundedRect(CGRectInset(rect, 1.5, 1.5), 5, 5);
        outline->setLineWidth(2);
        outline->stroke();
    }
}
