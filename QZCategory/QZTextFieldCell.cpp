/*
 * Centres text by shrinking the drawing rectangle to the text's height. While the cell scrolls,
 * selecting and editing use the same rectangle, so the text does not jump when the editor opens.
 */
#include "QZTextFieldCell.h"

QZTextFieldCell::QZTextFieldCell() { setScrollable(true); }

QZTextFieldCell::QZTextFieldCell(const std::string& text)
    : NSTextFieldCell(text)
{
    setScrollable(true);
}

NSRect QZTextFieldCell::drawingRectForBounds(const NSRect& bounds) const
{
    NSRect rect = NSTextFieldCell::drawingRectForBounds(bounds);
    NSSize text = cellSizeForBounds(bounds);
    // With bounds 30 high and text 16 high, y grows by (30 - 16) / 2 = 7. Text that fills the
    // rectangle or exceeds it keeps the superclass's result.
    if (rect.size.height > text.height)
        return { { rect.origin.x, rect.origin.y + (bounds.size.height - text.height) / 2 },
            { rect.size.width, text.height } };
    return rect;
}

void QZTextFieldCell::selectWithFrame(const NSRect& frame, NSView& controlView, long start, long length)
{
    NSTextFieldCell::selectWithFrame(isScrollable() ? drawingRectForBounds(frame) : frame, controlView, start, length);
}

void QZTextFieldCell::editWithFrame(const NSRect& frame, NSView& controlView)
{
    NSTextFieldCell::editWithFrame(isScrollable() ? drawingRectForBounds(frame) : frame, controlView);
}

unsigned QZTextFieldCell::hitTestForEvent(const NSEvent*, const NSRect&, NSView&) const { return kHitEditableTextArea; }
