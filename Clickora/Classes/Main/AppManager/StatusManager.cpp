/*
 * Puts an icon with a menu in the system status bar and brings up the settings window.
 * setupStatusItem creates the entries with this object as their target, and selectorTable connects
 * their action names to methods. The settings entry goes through showSettingAction to showSetting,
 * which can also select a tab.
 */
#include "StatusManager.h"

#include "MenuButton.h"
#include "MenuView.h"
#include "NSApplication.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "NSStatusBar.h"
#include "NSStatusBarButton.h"
#include "NSStatusItem.h"
#include "NSWindow.h"
#include "Selector.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "StringLocal.h"
#include "SwitchView.h"

const SelectorTable* StatusManager::selectorTable() const
{
    // These names must equal the action strings given to add in setupStatusItem.
    static const SelectorTable table(NSObject::selectorTable(),
        { SelectorTable::action("showSetting", &StatusManager::showSettingAction),
            SelectorTable::action("showStudy", &StatusManager::showStudy),
            SelectorTable::action("showApps", &StatusManager::showApps),
            SelectorTable::action("contactUs", &StatusManager::contactUs),
            SelectorTable::action("quit", &StatusManager::quit) });
    return &table;
}

// Created on first use and then kept, so later calls return to the same window controller.
const std::shared_ptr<SettingWindowController>& StatusManager::settingWc()
{
    if (!m_settingWc)
        m_settingWc = SettingWindowController::make();
    return m_settingWc;
}

void StatusManager::setupStatusItem()
{
    // Lets go of the previous item before asking for a new one, so that a repeated call does not
    // hold both at once.
    m_statusItem.reset();
    m_statusItem = NSStatusBar::systemStatusBar()->statusItemWithLength(NSSquareStatusItemLength);
    // If the image is not found, the item still gets its menu, only without an icon.
    if (auto image = NSImage::imageNamed("menuIcon")) {
        image->setTemplate(true);
        auto& button = m_statusItem->button();
        button->setImage(image);
        button->setImageScaling(NSImageScaling::proportionallyDown);
    }

    auto menu = makeObject<NSMenu>();
    auto self = shared_from_this();
    auto add = [&](const char* title, const char* action, const char* key) {
        auto item = NSMenuItem::makeItem(String::local(title), action, key);
        item->setTarget(self);
        menu->addItem(item);
    };
    add("Preferences Setting", "showSetting", ",");
    menu->addItem(NSMenuItem::separatorItem());
    add("Study tutorial", "showStudy", "");
    add("Free Apps", "showApps", "");
    add("Contact us", "contactUs", "");
    menu->addItem(NSMenuItem::separatorItem());
    add("Quit", "quit", "");
    m_statusItem->setMenu(menu);
}

void StatusManager::showSettingAction() { showSetting(-1); }

// A negative tab shows the window and leaves its current tab alone, as the menu entry does with
// -1.
void StatusManager::showSetting(long tab)
{
    NSApp()->activate(true);
    auto& controller = settingWc();
    if (auto window = controller->window())
        window->makeKeyAndOrderFront(nullptr);
    if (tab < 0)
        return;
    // Switches tabs by running the handler of the button whose tag equals the tab, so the same
    // code runs as for that handler's other calls. Subviews that are not a MenuButton are passed
    // over, and an unknown tab changes nothing.
    auto menuView = controller->settingVc()->switchView()->menuView();
    for (auto& view : menuView->subviews()) {
        auto button = std::dynamic_pointer_cast<MenuButton>(view);
        if (button && button->tag() == tab && button->clickedHandler())
            button->clickedHandler()(*button);
    }
}

void StatusManager::quit() { NSApp()->terminate(nullptr); }
