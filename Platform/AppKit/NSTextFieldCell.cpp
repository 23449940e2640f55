/*
 * Measures and draws a text field's content inside a frame, with optional background, border and
 * placeholder. Measuring and drawing share textInsets and textAttributes, so a change to either
 * affects both. Drawing goes from drawWithFrame to drawInteriorWithFrame, which shrinks the frame
 * through drawingRectForBounds. An editing session leaves only its frame here; the text being
 * edited belongs to the control.
 */
#include "NSTextFieldCell.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSView.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<NSColor> NSTextFieldCell::textColor() const
{
    return m_textColor ? m_textColor : NSColor::controlTextColor();
}

std::shared_ptr<NSColor> NSTextFieldCell::backgroundColor() const
{
    return m_backgroundColor ? m_backgroundColor : NSColor::textBackgroundColor();
}

void NSTextFieldCell::setEditable(bool editable)
{
    m_editable = editable;
    if (editable)
        m_selectable = true;
}

void NSTextFieldCell::setSelectable(bool selectable)
{
    m_selectable = selectable;
    if (!selectable)
        m_editable = false;
}

NSEdgeInsets NSTextFieldCell::textInsets() const
{
    if (m_bezeled || m_bordered)
        return NSEdgeInsetsMake(3, 4, 2, 4);
    return NSEdgeInsetsMake(0, 2, 0, 2);
}

NSRect NSTextFieldCell::drawingRectForBounds(const NSRect& bounds) const
{
    auto insets = textInsets();
    NSRect rect = bounds;
    rect.origin.x += insets.left;
    rect.origin.y += insets.top;
    // Clamped so that a frame smaller than its insets gives an empty size, not a negative one. A
    // bezeled 100 by 22 frame yields 92 by 17, offset by (4, 3).
    rect.size.width = std::max(0.0, rect.size.width - insets.left - insets.right);
    rect.size.height = std::max(0.0, rect.size.height - insets.top - insets.bottom);
    return rect;
}

NSStringAttributes NSTextFieldCell::textAttributes() const
{
    auto attributes = NSCell::textAttributes();
    attributes.foregroundColor = isEnabled() ? textColor() : NSColor::tertiaryLabelColor();
    // One-line text must not wrap, so word wrapping becomes clipping; other modes, such as
    // truncation, are kept.
    if (m_usesSingleLineMode || isScrollable())
        attributes.lineBreakMode
            = lineBreakMode() == NSLineBreakMode::byWordWrapping ? NSLineBreakMode::byClipping : lineBreakMode();
    return attributes;
}

NSSize NSTextFieldCell::cellSizeForBounds(const NSRect& bounds) const
{
    auto insets = textInsets();
    auto font = this->font();
    std::string text = displayedText();
    bool wrapping = wraps() && !m_usesSingleLineMode && !isScrollable();
    // Left unset, the width means no wrapping, which covers one-line cells and a bounds width of
    // 0.
    std::optional<CGFloat> width;
    if (wrapping && bounds.size.width > 0)
        width = std::max(1.0, bounds.size.width - insets.left - insets.right);
    NSSize size {};
    if (!text.empty()) {
        auto layout = TextLayout::shared(text, textAttributes(), width);
        size = layout->size();
        // Scales the height by the share of lines allowed: 5 lines, 80 points high, with a limit
        // of 2 give 80 * 2 / 5 = 32.
        if (m_maximumNumberOfLines > 0 && layout->lineCount() > m_maximumNumberOfLines)
            size.height = size.height * m_maximumNumberOfLines / layout->lineCount();
    }
    // Keeps an empty field one line high instead of collapsing to its insets.
    if (!wrapping || text.empty())
        size.height = std::max(size.height, font->lineHeight());
    return { std::ceil(size.width + insets.left + insets.right), std::ceil(size.height + insets.top + insets.bottom) };
}

void NSTextFieldCell::drawWithFrame(const NSRect& frame, NSView& controlView)
{
    // A bezel fills the background even when drawsBackground() is false. The fill comes first so
    // that border and text land on top.
    if (m_drawsBackground || m_bezeled) {
        backgroundColor()->setFill();
        NSBezierPath::fillRect(frame);
    }
    if (m_bezeled || m_bordered) {
        NSColor::separatorColor()->setStroke();
        // The half-point inset keeps a one-point stroke, centred on its path, wholly inside the
        // frame.
        auto border = NSBezierPath::bezierPathWithRect(CGRectInset(frame, 0.5, 0.5));
        border->stroke();
    }
    drawInteriorWithFrame(frame, controlView);
}

void NSTextFieldCell::drawInteriorWithFrame(const NSRect& frame, NSView&)
{
    NSRect rect = drawingRectForBounds(frame);
    std::string text = displayedText();
    auto attributes = textAttributes();
    if (text.empty()) {
        if (m_placeholderString.empty())
            return;
        // The placeholder keeps the text's other attributes but takes the dim colour even if a
        // text colour is set.
        text = m_placeholderString;
        attributes.foregroundColor = NSColor::tertiaryLabelColor();
    }
    NSStringDrawInRect(text, rect, attributes);
}

unsigned NSTextFieldCell::hitTestForEvent(const NSEvent*, const NSRect&, NSView&) const
{
    // Selectable text is reported as an editable text area even when the cell is not editable.
    if (m_selectable)
        return NSCellHitContentArea | NSCellHitEditableTextArea;
    return NSCellHitContentArea;
}

void NSTextFieldCell::editWithFrame(const NSRect& frame, NSView&) { m_editorFrame = frame; }

void NSTextFieldCell::selectWithFrame(const NSRect& frame, NSView&, long, long) { m_editorFrame = frame; }
