#pragma once

#include "NSCell.h"
#include "NSView.h"

#include <memory>
#include <optional>
#include <string>

// A view that sends an action to a target when the user operates it, and holds a value. The target is held
// weakly; a control without a target sends its action up the responder chain. The value, font and alignment
// live on the control's cell. Main thread only.
class NSControl : public NSView {
public:
    explicit NSControl(const NSRect& frame = {});

    std::shared_ptr<NSObject> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<NSObject>& target) { m_target = target; }
    const std::optional<std::string>& action() const { return m_action; }
    void setAction(std::optional<std::string> action) { m_action = std::move(action); }
    // Sends the action to the target (none: up the responder chain) with this control as sender; false when
    // no action is given or nobody answers it.
    bool sendAction(const std::optional<std::string>& action, const std::shared_ptr<NSObject>& target);
    // Sends the control's own action to its target.
    bool sendAction() { return sendAction(m_action, target()); }

    bool isEnabled() const { return m_cell->isEnabled(); }
    bool isAccessibilityEnabled() const override { return isEnabled(); }
    virtual void setEnabled(bool);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    virtual Value objectValue() const { return m_cell->objectValue(); }
    virtual void setObjectValue(Value);
    std::string stringValue() const;
    void setStringValue(const std::string& string) { setObjectValue(Value(string)); }
    long integerValue() const;
    void setIntegerValue(long value) { setObjectValue(Value(value)); }
    double doubleValue() const;
    void setDoubleValue(double value) { setObjectValue(Value(value)); }

    std::shared_ptr<NSFont> font() const { return m_cell->font(); }
    virtual void setFont(std::shared_ptr<NSFont>);
    NSTextAlignment alignment() const { return m_cell->alignment(); }
    void setAlignment(NSTextAlignment);
    NSLineBreakMode lineBreakMode() const { return m_cell->lineBreakMode(); }
    CGFloat lineSpacing() const { return m_cell->lineSpacing(); }
    void setLineSpacing(CGFloat);
    void setLineBreakMode(NSLineBreakMode);
    NSControlSize controlSize() const { return m_cell->controlSize(); }
    void setControlSize(NSControlSize);

    // Controls have a settable tag.
    NSInteger tag() const override { return m_tag; }
    void setTag(NSInteger tag) { m_tag = tag; }

    const std::shared_ptr<NSCell>& cell() const { return m_cell; }
    // A control always has a cell; nullptr is ignored.
    virtual void setCell(std::shared_ptr<NSCell>);

    // The size that fits within the proposed size; the base answers the cell's size.
    virtual NSSize sizeThatFits(NSSize proposed) const;
    // Sets the frame size to the size that fits an unlimited size, keeping the origin.
    void sizeToFit();

    // Code may take controls out of hit testing process-wide (the platform's category override of hitTest:):
    // a control for which an installed filter answers true takes no click, nor do its subviews, and the click
    // falls to the views behind. Installed once, never removed.
    using HitTestFilter = bool (*)(const NSControl&);
    static void addHitTestFilter(HitTestFilter);
    std::shared_ptr<NSView> hitTest(NSPoint) override;

    // Controls lay out and draw from the top left.
    bool isFlipped() const override { return true; }
    void mouseDown(const std::shared_ptr<NSEvent>&) override;
    void mouseUp(const std::shared_ptr<NSEvent>&) override;

protected:
    // The click of a tracked mouse-down and mouse-up inside an enabled control; the base does nothing (a control
    // without a cell of its own reacts to nothing by default).
    virtual void controlWasClicked() { }
    // Whether a press and release inside the control count as a click of it; otherwise mouse events pass to
    // the next responder. The base control does not track.
    virtual bool tracksMouse() const { return false; }
    // The intrinsic size changed: the superview lays out again.
    void invalidateIntrinsicContentSize();
    void drawRect(const NSRect& dirtyRect) override;

private:
    std::shared_ptr<NSCell> m_cell;
    std::weak_ptr<NSObject> m_target;
    std::optional<std::string> m_action;
    NSInteger m_tag { 0 };
    bool m_highlighted { false };
    bool m_tracking { false };
};

using NSControlRef = std::shared_ptr<NSControl>;
