/*
 * Holds a control's value and text style, and turns them into measured and drawn text. The value
 * is stored as given and converted on each read, so the text and number getters can't drift from
 * it. Measuring and drawing both start from displayedText() and textAttributes(), so a subclass
 * that overrides either changes both together.
 */
#include "NSCell.h"

#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSView.h"
#include "TextLayout.h"

#include <cmath>
#include <cstdlib>

NSCell::NSCell(const std::string& text)
    : m_objectValue(text)
{
}

void NSCell::setObjectValue(Value value) { m_objectValue = std::move(value); }

std::string NSCell::stringValue() const
{
    if (auto* string = m_objectValue.string())
        return *string;
    if (m_objectValue.isNumber()) {
        // Values that convert to an integer print as plain digits; other numbers fall back to
        // their description.
        if (auto integer = m_objectValue.toInt64())
            return std::to_string(*integer);
        return m_objectValue.description();
    }
    return {};
}

double NSCell::doubleValue() const
{
    // strtod reads the longest numeric prefix: "12abc" gives 12 and "abc" gives 0.
    if (auto* string = m_objectValue.string())
        return std::strtod(string->c_str(), nullptr);
    return m_objectValue.toDouble().value_or(0);
}

long NSCell::integerValue() const
{
    // Parsed as a decimal integer, not through doubleValue(), so "1e3" gives 1 here but 1000
    // there.
    if (auto* string = m_objectValue.string())
        return std::strtol(string->c_str(), nullptr, 10);
    if (auto integer = m_objectValue.toInt64())
        return long(*integer);
    return long(m_objectValue.toDouble().value_or(0));
}

double NSCell::systemFontSizeForControlSize(NSControlSize size)
{
    switch (size) {
    case NSControlSize::small:
        return 11;
    case NSControlSize::mini:
        return 9;
    case NSControlSize::regular:
    case NSControlSize::large:
        break;
    }
    return 13;
}

std::shared_ptr<NSFont> NSCell::font() const
{
    if (m_font)
        return m_font;
    return NSFont::systemFontOfSize(systemFontSizeForControlSize(m_controlSize));
}

void NSCell::setScrollable(bool scrollable)
{
    m_scrollable = scrollable;
    // Turning scrolling off again does not restore wrapping; setWraps(true) must be called for
    // that.
    if (scrollable)
        m_wraps = false;
}

NSStringAttributes NSCell::textAttributes() const
{
    return { .font = font(),
        .foregroundColor = {},
        .alignment = m_alignment,
        .lineBreakMode = m_lineBreakMode,
        .lineSpacing = m_lineSpacing };
}

NSRect NSCell::drawingRectForBounds(const NSRect& bounds) const { return bounds; }

NSSize NSCell::cellSizeForBounds(const NSRect& bounds) const
{
    auto text = displayedText();
    std::optional<CGFloat> width;
    if (m_wraps && bounds.size.width > 0)
        width = bounds.size.width;
    // Empty text is measured as one space to keep a line's height, then its width is set to 0.
    NSSize size = TextLayout::shared(text.empty() ? std::string(" ") : text, textAttributes(), width)->size();
    if (text.empty())
        size.width = 0;
    // Rounded up so that a fraction of a point is not cut off: 41.2 by 15.5 becomes 42 by 16.
    return { std::ceil(size.width), std::ceil(size.height) };
}

// Zero width means no wrap width is passed, even for a cell that wraps.
NSSize NSCell::cellSize() const { return cellSizeForBounds({ { 0, 0 }, { 0, 0 } }); }

void NSCell::drawWithFrame(const NSRect& frame, NSView& controlView) { drawInteriorWithFrame(frame, controlView); }

void NSCell::drawInteriorWithFrame(const NSRect& frame, NSView&)
{
    auto text = displayedText();
    if (text.empty())
        return;
    NSRect rect = drawingRectForBounds(frame);
    NSStringDrawInRect(text, rect, textAttributes());
}

unsigned NSCell::hitTestForEvent(const NSEvent*, const NSRect&, NSView&) const { return NSCellHitContentArea; }
