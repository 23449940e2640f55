#pragma once

#include "NSControl.h"
#include "NSTextFieldCell.h"
#include "NSTextFieldDelegate.h"

class NSColor;

inline const std::string NSControlTextDidBeginEditingNotification = "NSControlTextDidBeginEditingNotification";
inline const std::string NSControlTextDidChangeNotification = "NSControlTextDidChangeNotification";
inline const std::string NSControlTextDidEndEditingNotification = "NSControlTextDidEndEditingNotification";

// A label or an editable text field. Becoming first responder starts an editing session on an editable (or
// selectable) field; typed text changes the string; Return ends the session and sends the action; Escape
// ends it keeping the text; losing first responder ends it. The delegate (held weakly) hears each step, and
// the default notification centre carries the same notifications. Values live on its text field cell.
// Main thread only.
class NSTextField : public NSControl {
public:
    explicit NSTextField(const NSRect& frame = {});

    // A label: not editable or selectable, no bezel, border or background, wrapping off.
    static std::shared_ptr<NSTextField> labelWithString(const std::string&);
    // Turns this field into such a label of the text: not editable or selectable, no bezel, border or
    // background, one clipped line in the label colour, sized to fit.
    void becomeLabel(const std::string& string);
    // A label that wraps (the platform's wrappingLabelWithString).
    static std::shared_ptr<NSTextField> wrappingLabelWithString(const std::string&);
    // An editable, bezeled field holding the string.
    static std::shared_ptr<NSTextField> textFieldWithString(const std::string&);

    std::shared_ptr<NSTextFieldCell> textFieldCell() const;
    // Only text field cells are taken (subclasses install their own); other cells are ignored.
    void setCell(std::shared_ptr<NSCell>) override;

    bool isEditable() const;
    void setEditable(bool);
    bool isSelectable() const;
    void setSelectable(bool);
    bool isBezeled() const;
    void setBezeled(bool);
    bool isBordered() const;
    void setBordered(bool);
    bool drawsBackground() const;
    void setDrawsBackground(bool);
    std::shared_ptr<NSColor> textColor() const;
    void setTextColor(std::shared_ptr<NSColor>);
    std::shared_ptr<NSColor> backgroundColor() const;
    void setBackgroundColor(std::shared_ptr<NSColor>);
    std::string placeholderString() const;
    void setPlaceholderString(std::string);
    long maximumNumberOfLines() const;
    void setMaximumNumberOfLines(long);
    bool usesSingleLineMode() const;
    void setUsesSingleLineMode(bool);
    // 0: none. A wrapping field measures its intrinsic size wrapped at this width.
    CGFloat preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(CGFloat);

    std::shared_ptr<NSTextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSTextFieldDelegate>& delegate) { m_delegate = delegate; }

    // Editing session.
    bool isEditing() const { return m_editing; }
    // The text as edited so far (the string value outside a session).
    std::string editedText() const { return m_editing ? m_editedText : stringValue(); }
    // Inserts typed text at the end of the edited text (starting a session when the field is editable).
    void insertText(const std::string&);
    // Runs an editing command as a key would: "insertNewline:", "cancelOperation:", "insertTab:",
    // "deleteBackward:". The delegate may take it over first.
    void doCommandBySelector(const std::string& selector);
    // Ends the session, storing the edited text; nothing outside a session.
    void endEditing(NSTextMovement movement = NSTextMovement::other);

    bool acceptsFirstResponder() const override { return isEnabled() && isSelectable(); }
    // "AXTextField" when editable, else "AXStaticText"; the value is the text (being edited).
    std::string accessibilityRole() const override;
    std::string accessibilityValue() const override { return editedText(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const std::shared_ptr<NSEvent>&) override;
    void mouseDown(const std::shared_ptr<NSEvent>&) override;

    Value objectValue() const override;
    void setObjectValue(Value) override;
    NSSize intrinsicContentSize() const override;
    NSSize sizeThatFits(NSSize proposed) const override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    void beginSessionIfNeeded();
    void noteChange();
    void post(const std::string& name, std::optional<Dictionary> userInfo = std::nullopt);

    std::weak_ptr<NSTextFieldDelegate> m_delegate;
    CGFloat m_preferredMaxLayoutWidth { 0 };
    bool m_editing { false };
    bool m_sessionChanged { false };
    std::string m_editedText;
};

using NSTextFieldRef = std::shared_ptr<NSTextField>;
