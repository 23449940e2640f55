#pragma once

#include "CGGeometry.h"
#include "NSControlTypes.h"
#include "NSObject.h"
#include "NSStringAttributes.h"
#include "Value.h"

#include <memory>
#include <string>

class NSEvent;
class NSFont;
class NSView;

// The value and text attributes of a control, and how they are measured and drawn in a frame. A control owns
// its cell; the cell knows nothing of its control except during a draw or edit call. Main thread only.
class NSCell : public NSObject {
public:
    NSCell() = default;
    // initTextCell: a text cell holding the string.
    explicit NSCell(const std::string& text);

    const Value& objectValue() const { return m_objectValue; }
    virtual void setObjectValue(Value);
    // The value as text: strings as they are, numbers in decimal, anything else empty.
    std::string stringValue() const;
    void setStringValue(const std::string& string) { setObjectValue(Value(string)); }
    // The value as a number: numbers (Booleans as 0/1) and strings that start with one; otherwise 0.
    long integerValue() const;
    double doubleValue() const;

    // nullptr reads as the system font of the control size's point size.
    std::shared_ptr<NSFont> font() const;
    void setFont(std::shared_ptr<NSFont> font) { m_font = std::move(font); }
    NSTextAlignment alignment() const { return m_alignment; }
    void setAlignment(NSTextAlignment alignment) { m_alignment = alignment; }
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode) { m_lineBreakMode = mode; }
    // The paragraph style's extra space between lines, in points.
    CGFloat lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(CGFloat spacing) { m_lineSpacing = spacing; }
    NSControlSize controlSize() const { return m_controlSize; }
    void setControlSize(NSControlSize size) { m_controlSize = size; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps) { m_wraps = wraps; }
    bool isScrollable() const { return m_scrollable; }
    // A scrollable cell keeps its text on one line and does not wrap.
    void setScrollable(bool);

    // The rectangle the content is drawn in for the bounds.
    virtual NSRect drawingRectForBounds(const NSRect& bounds) const;
    // The natural size of the cell for the bounds (text wrapped at the bounds' width when the cell wraps).
    virtual NSSize cellSizeForBounds(const NSRect& bounds) const;
    NSSize cellSize() const;
    virtual void drawWithFrame(const NSRect& frame, NSView& controlView);
    virtual void drawInteriorWithFrame(const NSRect& frame, NSView& controlView);
    virtual unsigned hitTestForEvent(const NSEvent*, const NSRect& frame, NSView& controlView) const;

    // The attributes the cell's text is measured and drawn with.
    virtual NSStringAttributes textAttributes() const;
    // The text shown: the string value.
    virtual std::string displayedText() const { return stringValue(); }

    // The system font size for a control size (13, 11, 9, 13).
    static double systemFontSizeForControlSize(NSControlSize);

private:
    Value m_objectValue { std::string() };
    std::shared_ptr<NSFont> m_font;
    NSTextAlignment m_alignment { NSTextAlignment::natural };
    NSLineBreakMode m_lineBreakMode { NSLineBreakMode::byWordWrapping };
    CGFloat m_lineSpacing { 0 };
    NSControlSize m_controlSize { NSControlSize::regular };
    bool m_enabled { true };
    bool m_wraps { false };
    bool m_scrollable { false };
};

using NSCellRef = std::shared_ptr<NSCell>;
