#pragma once

#include "NSControl.h"

class NSColor;
class NSImage;

enum class NSButtonType {
    momentaryLight = 0,
    pushOnPushOff = 1,
    toggle = 2,
    switchButton = 3,
    radio = 4,
    momentaryChange = 5,
    onOff = 6,
    momentaryPushIn = 7,
    accelerator = 8,
    multiLevelAccelerator = 9,
};

enum class NSBezelStyle {
    rounded = 1,
    regularSquare = 2,
    disclosure = 5,
    shadowlessSquare = 6,
    circular = 7,
    texturedSquare = 8,
    helpButton = 9,
    smallSquare = 10,
    texturedRounded = 11,
    roundRect = 12,
    recessed = 13,
    roundedDisclosure = 14,
    inlineBezel = 15,
};

// A push button, check box, radio button or image button. A click (mouse-down and mouse-up inside, or
// performClick) moves a toggling button to its next state and then sends the action. Main thread only.
class NSButton : public NSControl {
public:
    explicit NSButton(const NSRect& frame = {});

    // The platform's factories: a rounded momentary push button; an image button (bordered, image only); a
    // push button with title and image; a check box; a radio button. Target and action as given.
    static std::shared_ptr<NSButton> buttonWithTitle(
        const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action);
    static std::shared_ptr<NSButton> buttonWithImage(const std::shared_ptr<NSImage>& image,
        const std::shared_ptr<NSObject>& target, std::optional<std::string> action);
    static std::shared_ptr<NSButton> buttonWithTitleAndImage(const std::string& title,
        const std::shared_ptr<NSImage>& image, const std::shared_ptr<NSObject>& target,
        std::optional<std::string> action);
    static std::shared_ptr<NSButton> checkboxWithTitle(
        const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action);
    static std::shared_ptr<NSButton> radioButtonWithTitle(
        const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action);

    // "AXCheckBox", "AXRadioButton" or "AXButton"; a toggling button's value is its state ("0", "1", "2").
    std::string accessibilityRole() const override;
    std::string accessibilityTitle() const override { return m_title; }
    std::string accessibilityValue() const override;

    NSButtonType buttonType() const { return m_buttonType; }
    // Check boxes and radio buttons lose their bezel; other types keep the bezel style.
    void setButtonType(NSButtonType);
    NSBezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(NSBezelStyle);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool);

    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    // The title with attributes of its own; setting it replaces the title's text.
    struct AttributedTitle {
        std::string string;
        NSStringAttributes attributes;
    };
    const std::optional<AttributedTitle>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(AttributedTitle);
    const std::string& alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(std::string title) { m_alternateTitle = std::move(title); }

    const std::shared_ptr<NSImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<NSImage>);
    const std::shared_ptr<NSImage>& alternateImage() const { return m_alternateImage; }
    void setAlternateImage(std::shared_ptr<NSImage> image) { m_alternateImage = std::move(image); }
    NSCellImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(NSCellImagePosition);
    NSImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(NSImageScaling scaling) { m_imageScaling = scaling; }
    const std::shared_ptr<NSColor>& contentTintColor() const { return m_contentTintColor; }
    void setContentTintColor(std::shared_ptr<NSColor>);
    const std::shared_ptr<NSColor>& bezelColor() const { return m_bezelColor; }
    void setBezelColor(std::shared_ptr<NSColor> color) { m_bezelColor = std::move(color); }

    NSControlStateValue state() const { return m_state; }
    // Mixed is accepted only when the button allows it (otherwise it reads as on).
    void setState(NSControlStateValue);
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    // The state a click moves a toggling button to.
    NSControlStateValue nextState() const;
    // Whether a click changes the state (every type but the momentary ones).
    bool togglesState() const;

    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    unsigned long keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(unsigned long mask) { m_keyEquivalentModifierMask = mask; }

    // Clicks the button as the user would: nothing when it is disabled; otherwise the state moves on (a radio
    // button turns on and its siblings with the same action turn off) and the action is sent.
    void performClick(const std::shared_ptr<NSObject>& sender = nullptr);
    // A key equivalent of an enabled, visible button clicks it.
    bool performKeyEquivalent(const std::shared_ptr<NSEvent>&) override;

    NSSize intrinsicContentSize() const override;
    NSSize sizeThatFits(NSSize proposed) const override;
    Value objectValue() const override { return Value(static_cast<long>(m_state)); }
    void setObjectValue(Value) override;

    // The text shown: the attributed title's string when set, else the title (the alternate title when on and
    // the button shows one).
    std::string displayedTitle() const;
    NSStringAttributes titleAttributes() const;
    bool isCheckBoxLike() const
    {
        return m_buttonType == NSButtonType::switchButton || m_buttonType == NSButtonType::radio;
    }

protected:
    void controlWasClicked() override;
    bool tracksMouse() const override { return true; }
    void drawRect(const NSRect& dirtyRect) override;

private:
    NSSize contentSize() const;
    CGFloat bezelHeight() const;
    NSSize bezelPadding() const;
    void drawBezel(const NSRect&);
    void drawCheckMark(const NSRect& box);
    void drawContent(const NSRect&);

    NSButtonType m_buttonType { NSButtonType::momentaryPushIn };
    NSBezelStyle m_bezelStyle { NSBezelStyle::rounded };
    bool m_bordered { true };
    std::string m_title { "Button" };
    std::optional<AttributedTitle> m_attributedTitle;
    std::string m_alternateTitle;
    std::shared_ptr<NSImage> m_image;
    std::shared_ptr<NSImage> m_alternateImage;
    NSCellImagePosition m_imagePosition { NSCellImagePosition::noImage };
    NSImageScaling m_imageScaling { NSImageScaling::proportionallyDown };
    std::shared_ptr<NSColor> m_contentTintColor;
    std::shared_ptr<NSColor> m_bezelColor;
    NSControlStateValue m_state { NSControlStateValueOff };
    bool m_allowsMixedState { false };
    std::string m_keyEquivalent;
    unsigned long m_keyEquivalentModifierMask { 0 };
};

using NSButtonRef = std::shared_ptr<NSButton>;
