#pragma once

#include "CGGeometry.h"
#include "NSObject.h"

#include <memory>

class NSMenu;
class NSStatusBar;
class NSStatusBarButton;

inline constexpr CGFloat NSVariableStatusItemLength = -1;
inline constexpr CGFloat NSSquareStatusItemLength = -2;

// One item of the status bar: a length, a button and an optional menu shown when it is clicked. Whoever
// asked the status bar for it owns it; releasing the last reference takes it off the bar. Main thread only.
class NSStatusItem : public NSObject {
public:
    NSStatusItem(const std::shared_ptr<NSStatusBar>& statusBar, CGFloat length);

    CGFloat length() const { return m_length; }
    void setLength(CGFloat length) { m_length = length; }
    // Made on first use.
    const std::shared_ptr<NSStatusBarButton>& button();
    const std::shared_ptr<NSMenu>& menu() const { return m_menu; }
    void setMenu(std::shared_ptr<NSMenu> menu) { m_menu = std::move(menu); }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    std::shared_ptr<NSStatusBar> statusBar() const { return m_statusBar.lock(); }

private:
    std::weak_ptr<NSStatusBar> m_statusBar;
    CGFloat m_length;
    std::shared_ptr<NSStatusBarButton> m_button;
    std::shared_ptr<NSMenu> m_menu;
    bool m_visible { true };
};
