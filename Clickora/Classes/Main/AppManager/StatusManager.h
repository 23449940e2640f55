#pragma once

#include "NSObject.h"

#include <memory>

class NSStatusItem;
class SettingWindowController;

// The status-bar item with its menu (settings, tutorial, other applications, contact, quit), and the owner of
// the settings window, which it makes on first use and keeps for the life of the process. Owned by AppManager;
// main thread.
class StatusManager : public NSObject {
public:
    const std::shared_ptr<NSStatusItem>& statusItem() const { return m_statusItem; }
    // None removes the item from the status bar.
    void setStatusItem(std::shared_ptr<NSStatusItem> item) { m_statusItem = std::move(item); }
    const std::shared_ptr<SettingWindowController>& settingWc();

    // Builds a fresh item with the status menu (a previous one disappears).
    void setupStatusItem();
    // Activates the application, brings the settings window to the front and, for a tab of 0 or more, selects
    // that page as a click on its sidebar entry does.
    void showSetting(long tab);

    // The menu's actions.
    void showSettingAction();
    void showStudy() { showSetting(6); }
    void showApps() { showSetting(7); }
    void contactUs() { showSetting(8); }
    void quit();

    const SelectorTable* selectorTable() const override;

private:
    std::shared_ptr<NSStatusItem> m_statusItem;
    std::shared_ptr<SettingWindowController> m_settingWc;
};
