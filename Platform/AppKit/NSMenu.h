#pragma once

#include "CGGeometry.h"
#include "NSMenuDelegate.h"
#include "NSMenuItem.h"
#include "NSObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSView;

// An ordered list of menu items, shown at the top level or as the submenu of one item (its supermenu is
// then the menu holding that item). Popping a menu up asks the current Presenter which item the user
// picks, and performs it. With autoenablesItems on, every update enables exactly the items whose action
// someone answers. Create with makeObject; holds its items strongly and its delegate weakly. Main thread only.
class NSMenu : public NSObject {
public:
    explicit NSMenu(std::string title = {});

    // The height of the menu bar while this menu is the application's main menu; 0 otherwise.
    CGFloat menuBarHeight() const;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    const std::vector<NSMenuItemRef>& items() const { return m_items; }
    long numberOfItems() const { return static_cast<long>(m_items.size()); }
    // nullptr outside the range.
    NSMenuItemRef itemAtIndex(long index) const;

    // An item already in a menu, or an index outside 0...numberOfItems, is refused and logged.
    void addItem(const NSMenuItemRef&);
    NSMenuItemRef addItemWithTitle(std::string title, std::string action, std::string keyEquivalent = {});
    void insertItem(const NSMenuItemRef&, long index);
    void removeItem(const NSMenuItemRef&);
    void removeItemAtIndex(long index);
    void removeAllItems();

    // The first item with the title or tag, or nullptr.
    NSMenuItemRef itemWithTitle(const std::string& title) const;
    NSMenuItemRef itemWithTag(long tag) const;
    // -1 when absent.
    long indexOfItem(const NSMenuItemRef&) const;
    long indexOfItemWithTitle(const std::string& title) const;
    long indexOfItemWithTag(long tag) const;

    // Follows the titles from this menu down through submenus; nullptr when a title is not found.
    NSMenuItemRef itemAtTitlePath(const std::vector<std::string>& titles) const;

    bool autoenablesItems() const { return m_autoenablesItems; }
    void setAutoenablesItems(bool autoenables) { m_autoenablesItems = autoenables; }

    std::shared_ptr<NSMenuDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSMenuDelegate>& delegate) { m_delegate = delegate; }

    // The menu holding the item whose submenu this is, or nullptr.
    std::shared_ptr<NSMenu> supermenu() const;
    // The item whose submenu this is, or nullptr.
    NSMenuItemRef parentItem() const { return m_parentItem.lock(); }
    // Called by NSMenuItem::setSubmenu.
    void setParentItem(const NSMenuItemRef& item) { m_parentItem = item; }

    // Lets the delegate update the menu, then enables the items by their targets when autoenablesItems is
    // on; submenus likewise.
    void update();

    // Shows the menu (the positioning item at the location, in the view's coordinates or the screen's) and
    // asks the presenter for the user's choice; performs the chosen item after the menu closed. True when
    // an item was chosen. A choice that is no enabled, visible, actionable item is logged and ignored.
    bool popUpMenuPositioningItem(const NSMenuItemRef& item, NSPoint location, const std::shared_ptr<NSView>& view);

    // Sends the item's action to its target (or up the responder chain without one), the item as sender.
    // False when the index is out of range, the item has no action or nobody answered it.
    bool performActionForItemAtIndex(long index);

    // Updates the menu and performs the first enabled, visible item (submenus included) whose key equivalent
    // the key-down matches. True when such an item was found.
    bool performKeyEquivalent(const NSEventRef&);

    std::string description() const override;

private:
    bool acceptsNewItem(const NSMenuItemRef&) const;
    void adopt(const NSMenuItemRef&);

    std::string m_title;
    std::vector<NSMenuItemRef> m_items;
    bool m_autoenablesItems { true };
    std::weak_ptr<NSMenuDelegate> m_delegate;
    std::weak_ptr<NSMenuItem> m_parentItem;
};

using NSMenuRef = std::shared_ptr<NSMenu>;
