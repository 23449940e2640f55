#pragma once

#include "NSControl.h"
#include "QZWindowButtonType.h"

#include <functional>
#include <memory>

class NSColor;

// One round title-bar button drawn in the platform's red, yellow or green: grey while its window is not key
// and the pointer is elsewhere, with its glyph while hovered; it follows its window's key and full-screen
// state through the window's notifications. Owned by its superview (usually a QZWindowOperateView); main thread.
class QZWindowButton : public NSControl {
public:
    using RGBAFunction
        = std::function<std::shared_ptr<NSColor>(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)>;

    explicit QZWindowButton(const NSRect& frame = {});
    // An empty frame with the type stored directly (no redraw); the caller sizes the button.
    explicit QZWindowButton(QZWindowButtonType);
    ~QZWindowButton() override;

    QZWindowButtonType buttonType() const { return m_buttonType; }
    // Also clears the hover and redraws.
    void setButtonType(QZWindowButtonType);
    bool ignoreMouseHover() const { return m_ignoreMouseHover; }
    // Also updates the tracking areas.
    void setIgnoreMouseHover(bool);
    bool isActive() const { return m_isActive; }
    void setIsActive(bool);
    bool isHover() const { return m_isHover; }
    void setIsHover(bool);
    bool isWindowFullScreen() const { return m_isWindowFullScreen; }
    void setIsWindowFullScreen(bool fullScreen) { m_isWindowFullScreen = fullScreen; }

    void viewDidMoveToWindow() override;
    void updateTrackingAreas() override;
    void mouseDown(const std::shared_ptr<NSEvent>&) override;
    void mouseUp(const std::shared_ptr<NSEvent>&) override;
    void mouseEntered(const std::shared_ptr<NSEvent>&) override;
    void mouseExited(const std::shared_ptr<NSEvent>&) override;
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override { return true; }
    // A click on a button of an inactive window acts at once.
    bool acceptsFirstMouse(const std::shared_ptr<NSEvent>&) override { return true; }
    void drawRect(const NSRect& dirtyRect) override;
    const SelectorTable* selectorTable() const override;
    // A button titled as the platform's title-bar buttons read: "close", "minimize", "full screen", "exit full
    // screen".
    std::string accessibilityRole() const override;
    std::string accessibilityTitle() const override;

private:
    void windowDidBecomeActive(const NSObjectRef& notification);
    void windowDidResignActive(const NSObjectRef& notification);
    void windowDidFullScreen(const NSObjectRef& notification);
    void windowDidExitFullScreen(const NSObjectRef& notification);
    void removeAllTrackingAreas();

    QZWindowButtonType m_buttonType { QZWindowButtonType::close };
    bool m_ignoreMouseHover { false };
    bool m_isActive { false };
    bool m_isHover { false };
    bool m_isWindowFullScreen { false };
    RGBAFunction m_RGBA;
};

using QZWindowButtonRef = std::shared_ptr<QZWindowButton>;
