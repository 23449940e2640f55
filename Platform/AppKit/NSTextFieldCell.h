#pragma once

#include "NSCell.h"

class NSColor;

// The cell of a text field: its text colours, background, bezel and border, placeholder and editing flags,
// and the inset between its frame and its text. Owned by its text field. Main thread only.
class NSTextFieldCell : public NSCell {
public:
    NSTextFieldCell() = default;
    explicit NSTextFieldCell(const std::string& text)
        : NSCell(text)
    {
    }

    // nullptr reads as the text colour (the label colour for labels).
    std::shared_ptr<NSColor> textColor() const;
    void setTextColor(std::shared_ptr<NSColor> color) { m_textColor = std::move(color); }
    std::shared_ptr<NSColor> backgroundColor() const;
    void setBackgroundColor(std::shared_ptr<NSColor> color) { m_backgroundColor = std::move(color); }
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled) { m_bezeled = bezeled; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    bool isEditable() const { return m_editable; }
    // An editable cell is also selectable.
    void setEditable(bool);
    bool isSelectable() const { return m_selectable; }
    // A cell that is not selectable is not editable either.
    void setSelectable(bool);
    const std::string& placeholderString() const { return m_placeholderString; }
    void setPlaceholderString(std::string placeholder) { m_placeholderString = std::move(placeholder); }
    bool usesSingleLineMode() const { return m_usesSingleLineMode; }
    void setUsesSingleLineMode(bool single) { m_usesSingleLineMode = single; }
    // 0: no limit.
    long maximumNumberOfLines() const { return m_maximumNumberOfLines; }
    void setMaximumNumberOfLines(long lines) { m_maximumNumberOfLines = lines < 0 ? 0 : lines; }

    // The text's inset from the frame: 2 points sideways for labels, 4 sideways and 3 down in a bezel or border.
    NSEdgeInsets textInsets() const;
    NSRect drawingRectForBounds(const NSRect& bounds) const override;
    NSSize cellSizeForBounds(const NSRect& bounds) const override;
    void drawWithFrame(const NSRect& frame, NSView& controlView) override;
    void drawInteriorWithFrame(const NSRect& frame, NSView& controlView) override;
    unsigned hitTestForEvent(const NSEvent*, const NSRect& frame, NSView& controlView) const override;
    NSStringAttributes textAttributes() const override;

    // Where an editing or selecting session puts its editor; the base accepts the frame as given. A subclass
    // may move the frame before calling the base.
    virtual void editWithFrame(const NSRect& frame, NSView& controlView);
    virtual void selectWithFrame(const NSRect& frame, NSView& controlView, long start, long length);
    // The frame of the last editing or selecting session.
    const NSRect& editorFrame() const { return m_editorFrame; }

private:
    std::shared_ptr<NSColor> m_textColor;
    std::shared_ptr<NSColor> m_backgroundColor;
    std::string m_placeholderString;
    NSRect m_editorFrame {};
    long m_maximumNumberOfLines { 0 };
    bool m_drawsBackground { false };
    bool m_bezeled { false };
    bool m_bordered { false };
    bool m_editable { false };
    bool m_selectable { false };
    bool m_usesSingleLineMode { false };
};

using NSTextFieldCellRef = std::shared_ptr<NSTextFieldCell>;
