#pragma once

#include "NSTextFieldCell.h"

// The cell of QZTextField: keeps single-line text vertically centred in whatever height it gets, puts the
// field editor over the drawn text while the cell scrolls, and answers every point as editable text.
// Scrollable from its creation. Owned by its field; main thread.
class QZTextFieldCell : public NSTextFieldCell {
public:
    QZTextFieldCell();
    explicit QZTextFieldCell(const std::string& text);

    NSRect drawingRectForBounds(const NSRect& bounds) const override;
    void selectWithFrame(const NSRect& frame, NSView& controlView, long start, long length) override;
    void editWithFrame(const NSRect& frame, NSView& controlView) override;
    unsigned hitTestForEvent(const NSEvent*, const NSRect& frame, NSView& controlView) const override;

    // The platform's hit result for the editable text area.
    static constexpr unsigned kHitEditableTextArea = 2;
};
