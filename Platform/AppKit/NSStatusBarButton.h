#pragma once

#include "NSButton.h"

#include <memory>

class NSStatusItem;

// The borderless button a status item shows in the status bar. A click opens the item's menu when it has
// one, and otherwise sends the button's action. Owned by its status item, which it refers to weakly.
// Main thread only.
class NSStatusBarButton : public NSButton {
public:
    NSStatusBarButton();

    std::shared_ptr<NSStatusItem> statusItem() const { return m_statusItem.lock(); }
    void setStatusItem(const std::shared_ptr<NSStatusItem>& item) { m_statusItem = item; }

    // Clicks the button as the user would; true when a menu opened or the action was answered.
    bool performClick();

protected:
    void controlWasClicked() override;

private:
    std::weak_ptr<NSStatusItem> m_statusItem;
};
