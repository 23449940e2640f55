#pragma once

#include "NSString.h"
#include "NSStringAttributes.h"
#include "NSView.h"

class NSColor;
class NSFont;

inline const std::string NSTextDidChangeNotification = "NSTextDidChangeNotification";

// A multi-line text view: its string laid out with one font and colour at the view's width, an insertion point
// (a UTF-16 range, as the platform counts) and typing when editable. Grows its height to the text when
// vertically resizable. Posts NSTextDidChangeNotification after typed changes. Main thread only.
class NSTextView : public NSView {
public:
    explicit NSTextView(const NSRect& frame = {});

    const std::string& string() const { return m_string; }
    // Replaces the text (no change notification, as on the platform) and puts the insertion point at the end.
    void setString(std::string);
    bool isEditable() const { return m_editable; }
    void setEditable(bool);
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool);
    std::shared_ptr<NSFont> font() const;
    void setFont(std::shared_ptr<NSFont>);
    std::shared_ptr<NSColor> textColor() const;
    void setTextColor(std::shared_ptr<NSColor>);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    const std::shared_ptr<NSColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<NSColor> color) { m_backgroundColor = std::move(color); }
    NSTextAlignment alignment() const { return m_alignment; }
    void setAlignment(NSTextAlignment alignment) { m_alignment = alignment; }
    NSSize textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(NSSize);
    bool isVerticallyResizable() const { return m_verticallyResizable; }
    void setVerticallyResizable(bool resizable) { m_verticallyResizable = resizable; }

    // The selection in UTF-16 units; an empty range is the insertion point.
    NSRange selectedRange() const { return m_selectedRange; }
    // Clamped to the text.
    void setSelectedRange(NSRange);
    // Replaces the selection with the text (at the insertion point when nothing is selected).
    void insertText(const std::string&);
    void deleteBackward();

    // The height the text takes at the current width, insets included.
    CGFloat usedHeight() const;
    // A vertically resizable view takes the text's height (at least its superview's visible height).
    void sizeToFit();

    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() const override { return m_selectable; }
    void keyDown(const std::shared_ptr<NSEvent>&) override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    NSStringAttributes attributes() const;
    void didChangeText();

    std::string m_string;
    std::shared_ptr<NSFont> m_font;
    std::shared_ptr<NSColor> m_textColor;
    std::shared_ptr<NSColor> m_backgroundColor;
    NSTextAlignment m_alignment { NSTextAlignment::natural };
    NSSize m_textContainerInset { 0, 0 };
    NSRange m_selectedRange { 0, 0 };
    bool m_editable { true };
    bool m_selectable { true };
    bool m_drawsBackground { true };
    bool m_verticallyResizable { true };
};

using NSTextViewRef = std::shared_ptr<NSTextView>;
