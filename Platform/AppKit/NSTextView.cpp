/*
 * Edits and draws a wrapped block of text, held as UTF-8 while the selection counts UTF-16 units.
 * Each typed edit converts the selection to a byte range, changes the string, moves the caret and
 * ends in didChangeText, which resizes, redraws and notifies. Measuring and drawing use the same
 * attributes and inset, so the height matches the drawn text. Notifying uses shared_from_this, so
 * the view must be owned by a shared_ptr before it is edited.
 */
#include "NSTextView.h"

#include "NSColor.h"
#include "NSEvent.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSNotificationCenter.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

NSTextView::NSTextView(const NSRect& frame)
    : NSView(frame)
{
}

// Works even when the view is not editable and puts the caret at the end. Unlike typing, it posts
// no change notification.
void NSTextView::setString(std::string string)
{
    m_string = std::move(string);
    std::size_t length = NSString::utf16Length(m_string);
    m_selectedRange = { length, 0 };
    if (m_verticallyResizable)
        sizeToFit();
    setNeedsDisplay(true);
}

void NSTextView::setEditable(bool editable)
{
    m_editable = editable;
    if (editable)
        m_selectable = true;
}

void NSTextView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    if (!selectable)
        m_editable = false;
}

std::shared_ptr<NSFont> NSTextView::font() const
{
    return m_font ? m_font : NSFont::systemFontOfSize(NSFont::systemFontSize());
}

void NSTextView::setFont(std::shared_ptr<NSFont> font)
{
    m_font = std::move(font);
    if (m_verticallyResizable)
        sizeToFit();
    setNeedsDisplay(true);
}

std::shared_ptr<NSColor> NSTextView::textColor() const { return m_textColor ? m_textColor : NSColor::textColor(); }

void NSTextView::setTextColor(std::shared_ptr<NSColor> color)
{
    m_textColor = std::move(color);
    setNeedsDisplay(true);
}

void NSTextView::setTextContainerInset(NSSize inset)
{
    m_textContainerInset = inset;
    if (m_verticallyResizable)
        sizeToFit();
}

void NSTextView::setSelectedRange(NSRange range)
{
    std::size_t length = NSString::utf16Length(m_string);
    // The location is clamped first so that the subtraction below can't wrap around. With a length
    // of 5, {3, 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    m_selectedRange = range;
}

NSStringAttributes NSTextView::attributes() const
{
    return { .font = font(),
        .foregroundColor = textColor(),
        .alignment = m_alignment,
        .lineBreakMode = NSLineBreakMode::byWordWrapping };
}

void NSTextView::didChangeText()
{
    // Resizing comes before the notification so that observers see the new height.
    if (m_verticallyResizable)
        sizeToFit();
    setNeedsDisplay(true);
    NSNotificationCenter::defaultCenter()->postNotificationName(NSTextDidChangeNotification, shared_from_this());
}

void NSTextView::insertText(const std::string& text)
{
    if (!m_editable)
        return;
    // Offsets differ between the two encodings: "é" is one UTF-16 unit but two bytes. If the
    // selection has no byte range, the text is appended.
    auto range = NSString::byteRange(m_string, m_selectedRange);
    std::size_t offset = range ? range->first : m_string.size();
    std::size_t length = range ? range->second : 0;
    m_string.replace(offset, length, text);
    // The caret moves by UTF-16 units, so typing "é" at location 1 puts it at 2. Empty text still
    // deletes the selection and notifies.
    m_selectedRange = { m_selectedRange.location + NSString::utf16Length(text), 0 };
    didChangeText();
}

void NSTextView::deleteBackward()
{
    if (!m_editable)
        return;
    NSRange range = m_selectedRange;
    if (range.length == 0) {
        if (range.location == 0)
            return;
        // Step back over one character (a surrogate pair counts as one).
        std::size_t start = range.location - 1;
        // An index between the halves of a pair has no byte offset, so the loop moves on. For "a"
        // plus U+1F600 with the caret at 3, start goes from 2 to 1 and the range becomes {1, 2}.
        while (start > 0 && !NSString::byteOffset(m_string, start))
            --start;
        range = { start, range.location - start };
    }
    auto bytes = NSString::byteRange(m_string, range);
    if (!bytes)
        return;
    m_string.erase(bytes->first, bytes->second);
    m_selectedRange = { range.location, 0 };
    didChangeText();
}

CGFloat NSTextView::usedHeight() const
{
    // The inset applies on both sides: 200 points with an inset of 5 leave 190 for text. The floor
    // of 1 keeps the wrapping width positive in a narrow view.
    CGFloat width = std::max(1.0, bounds().size.width - 2 * m_textContainerInset.width);
    CGFloat textHeight = font()->lineHeight();
    if (!m_string.empty())
        textHeight = std::max(textHeight, TextLayout(m_string, attributes(), width).size().height);
    return std::ceil(textHeight + 2 * m_textContainerInset.height);
}

void NSTextView::sizeToFit()
{
    if (!m_verticallyResizable)
        return;
    CGFloat height = usedHeight();
    // Fills the parent at least: 40 points of text in a parent 300 high give 300. The width is
    // left alone.
    if (auto parent = superview())
        height = std::max(height, parent->bounds().size.height);
    NSSize size = frame().size;
    if (size.height != height)
        NSView::setFrameSize({ size.width, height });
}

void NSTextView::keyDown(const std::shared_ptr<NSEvent>& event)
{
    if (!event || !m_editable) {
        NSView::keyDown(event);
        return;
    }
    std::string characters = event->characters();
    // Delete is matched first because "\x7f" would pass the 0x20 test below. Return is stored as
    // "\n", and a tab is inserted as text.
    if (event->keyCode() == 51 || characters == "\x7f" || characters == "\b")
        deleteBackward();
    else if (characters == "\r")
        insertText("\n");
    else if (!characters.empty()
        && (static_cast<unsigned char>(characters[0]) >= 0x20 || characters == "\n" || characters == "\t"))
        insertText(characters);
    else
        NSView::keyDown(event);
}

void NSTextView::drawRect(const NSRect&)
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    NSRect rect = bounds();
    if (m_drawsBackground) {
        (m_backgroundColor ? m_backgroundColor : NSColor::textBackgroundColor())->setFill();
        context->fillRect(rect);
    }
    if (m_string.empty())
        return;
    NSRect textRect = CGRectInset(rect, m_textContainerInset.width, m_textContainerInset.height);
    // Wraps at the width usedHeight measured with, so lines break in the same places.
    TextLayout(m_string, attributes(), std::max(1.0, textRect.size.width)).drawInRect(*context, textRect);
}
