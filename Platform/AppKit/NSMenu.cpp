/*
 * Keeps an ordered list of items and finds, enables and performs them. An item joins through
 * insertItem, which checks it and links it back to the menu; removal clears that link, and the
 * walk from a chosen item up through its supermenus depends on it. Pop-ups and key events both run
 * update before they test the enabled flags, and both perform their item through
 * performActionForItemAtIndex, which looks up the receiver again.
 */
#include "NSMenu.h"

#include "MenuDescription.h"
#include "NSApplication.h"
#include "Presenter.h"
#include "SystemLog.h"
#include "TargetAction.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace {

// Enabling and performing share this lookup, so an item is enabled by the same rule that later
// finds its receiver.
NSObjectRef receiverOf(const NSMenuItem& item) { return TargetAction::receiver(item.action(), item.target()); }

}

NSMenu::NSMenu(std::string title)
    : m_title(std::move(title))
{
}

NSMenuItemRef NSMenu::itemAtIndex(long index) const
{
    // The index searches return -1 for no match, which becomes nullptr here.
    if (index < 0 || index >= numberOfItems())
        return nullptr;
    return m_items[static_cast<size_t>(index)];
}

bool NSMenu::acceptsNewItem(const NSMenuItemRef& item) const
{
    if (!item) {
        NSLog(fmt::format("Refusing a null item for menu \"{}\"", m_title));
        return false;
    }
    // An item belongs to one menu at a time and must be removed from it before it can be inserted
    // elsewhere.
    if (item->menu()) {
        NSLog(fmt::format("Refusing item \"{}\" for menu \"{}\": it is already in menu \"{}\"", item->title(), m_title,
            item->menu()->title()));
        return false;
    }
    return true;
}

// The menu must already be held by a shared pointer; otherwise the item is left with no menu.
void NSMenu::adopt(const NSMenuItemRef& item)
{
    item->setMenu(std::static_pointer_cast<NSMenu>(weak_from_this().lock()));
}

void NSMenu::addItem(const NSMenuItemRef& item) { insertItem(item, numberOfItems()); }

NSMenuItemRef NSMenu::addItemWithTitle(std::string title, std::string action, std::string keyEquivalent)
{
    auto item = NSMenuItem::makeItem(std::move(title), std::move(action), std::move(keyEquivalent));
    addItem(item);
    return item;
}

void NSMenu::insertItem(const NSMenuItemRef& item, long index)
{
    if (!acceptsNewItem(item))
        return;
    // An index equal to the count appends: with 3 items, 0 to 3 are accepted and 4 is refused.
    if (index < 0 || index > numberOfItems()) {
        NSLog(fmt::format("Refusing item \"{}\" at index {} of menu \"{}\" with {} items", item->title(), index,
            m_title, numberOfItems()));
        return;
    }
    m_items.insert(m_items.begin() + index, item);
    adopt(item);
}

// An item that is not in this menu gives index -1, and nothing is removed.
void NSMenu::removeItem(const NSMenuItemRef& item) { removeItemAtIndex(indexOfItem(item)); }

void NSMenu::removeItemAtIndex(long index)
{
    auto item = itemAtIndex(index);
    if (!item)
        return;
    // Without this the item would still count as taken, and acceptsNewItem would refuse it
    // everywhere.
    item->setMenu(nullptr);
    m_items.erase(m_items.begin() + index);
}

void NSMenu::removeAllItems()
{
    for (auto& item : m_items)
        item->setMenu(nullptr);
    m_items.clear();
}

NSMenuItemRef NSMenu::itemWithTitle(const std::string& title) const { return itemAtIndex(indexOfItemWithTitle(title)); }

NSMenuItemRef NSMenu::itemWithTag(long tag) const { return itemAtIndex(indexOfItemWithTag(tag)); }

long NSMenu::indexOfItem(const NSMenuItemRef& item) const
{
    for (size_t index = 0; index < m_items.size(); ++index) {
        if (m_items[index] == item)
            return static_cast<long>(index);
    }
    return -1;
}

long NSMenu::indexOfItemWithTitle(const std::string& title) const
{
    for (size_t index = 0; index < m_items.size(); ++index) {
        // Separators are passed over, so their title never matches; of several equal titles the
        // first wins.
        if (!m_items[index]->isSeparatorItem() && m_items[index]->title() == title)
            return static_cast<long>(index);
    }
    return -1;
}

long NSMenu::indexOfItemWithTag(long tag) const
{
    for (size_t index = 0; index < m_items.size(); ++index) {
        if (!m_items[index]->isSeparatorItem() && m_items[index]->tag() == tag)
            return static_cast<long>(index);
    }
    return -1;
}

// For the titles A, B it finds A here, then B in A's submenu. A path that goes on past an item
// without a submenu gives nullptr, and so does an empty path.
NSMenuItemRef NSMenu::itemAtTitlePath(const std::vector<std::string>& titles) const
{
    const NSMenu* menu = this;
    NSMenuItemRef item;
    for (auto& title : titles) {
        if (!menu)
            return nullptr;
        item = menu->itemWithTitle(title);
        if (!item)
            return nullptr;
        menu = item->submenu().get();
    }
    return item;
}

std::shared_ptr<NSMenu> NSMenu::supermenu() const
{
    auto item = m_parentItem.lock();
    return item ? item->menu() : nullptr;
}

void NSMenu::update()
{
    // The delegate goes first, so items it adds or changes are enabled in the same pass.
    if (auto delegate = m_delegate.lock())
        delegate->menuNeedsUpdate(*this);
    // The delegate may change the items; walk a copy.
    auto items = m_items;
    for (auto& item : items) {
        // An item with a submenu stays enabled even when nobody answers its action, so the submenu
        // can still be reached.
        if (m_autoenablesItems && !item->isSeparatorItem())
            item->setEnabled(item->hasSubmenu() || receiverOf(*item) != nullptr);
        if (item->submenu())
            item->submenu()->update();
    }
}

bool NSMenu::popUpMenuPositioningItem(const NSMenuItemRef& item, NSPoint location, const std::shared_ptr<NSView>& view)
{
    auto self = std::static_pointer_cast<NSMenu>(weak_from_this().lock());
    if (!self) {
        NSLog("A menu not held by a shared pointer cannot pop up");
        return false;
    }
    // Runs before the menu is presented, so the presenter sees the delegate's changes and the
    // current enabled flags.
    update();
    std::vector<std::shared_ptr<NSMenu>> opened { self };
    if (auto delegate = m_delegate.lock())
        delegate->menuWillOpen(*this);

    auto answer = Presenter::current()->presentMenu(
        { .menu = self, .positioningItem = item, .location = location, .view = view });

    NSMenuItemRef chosen;
    if (answer) {
        // The answer is a path of titles, so among equal titles at one level only the first item
        // can be reached.
        chosen = itemAtTitlePath(*answer);
        std::string path = fmt::format("{}", fmt::join(*answer, " > "));
        if (!chosen)
            NSLog(fmt::format("Menu \"{}\" has no item \"{}\"", m_title, path));
        else if (chosen->isSeparatorItem() || chosen->isHidden() || !chosen->isEnabled() || chosen->hasSubmenu()) {
            NSLog(fmt::format(
                "Menu item \"{}\" cannot be chosen: it is disabled, hidden, a separator or a submenu", path));
            // From here on a refused choice counts as no choice: the menu is closed and the result
            // is false.
            chosen = nullptr;
        }
        // The submenus on the way to the choice were opened too, outermost first.
        if (chosen) {
            std::vector<std::shared_ptr<NSMenu>> submenus;
            // The walk goes upwards, so inserting at the front reverses it: for an item under A >
            // B it visits B, then A, and the list becomes A, B.
            for (auto menu = chosen->menu(); menu && menu != self; menu = menu->supermenu())
                submenus.insert(submenus.begin(), menu);
            for (auto& menu : submenus) {
                opened.push_back(menu);
                if (auto delegate = menu->delegate())
                    delegate->menuWillOpen(*menu);
            }
        }
    }
    // Closing reverses the opening order: after this menu, A and B were opened, B is told first
    // and this menu last.
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
        if (auto delegate = (*it)->delegate())
            delegate->menuDidClose(**it);
    }
    if (!chosen)
        return false;
    // The menu is looked up only now because a delegate may have removed the item on closing; then
    // nothing is performed, but the choice still counts.
    if (auto menu = chosen->menu())
        menu->performActionForItemAtIndex(menu->indexOfItem(chosen));
    return true;
}

// The enabled flag is not tested here, so callers that depend on it check it first.
bool NSMenu::performActionForItemAtIndex(long index)
{
    auto item = itemAtIndex(index);
    if (!item || item->isSeparatorItem() || item->action().empty())
        return false;
    auto receiver = receiverOf(*item);
    if (!receiver) {
        NSLog(fmt::format("Nobody answers the action {} of menu item \"{}\"", item->action(), item->title()));
        return false;
    }
    return receiver->performSelector(item->action(), item);
}

bool NSMenu::performKeyEquivalent(const NSEventRef& event)
{
    if (!event)
        return false;
    update();
    // Searching a submenu updates it and so calls its delegate, which may change this list; the
    // copy keeps the loop valid.
    auto items = m_items;
    for (auto& item : items) {
        if (item->isSeparatorItem() || item->isHidden())
            continue;
        // An item with a submenu only leads into it: its own key equivalent is not compared, and
        // the search goes on with the next item if the submenu has no match.
        if (auto submenu = item->submenu()) {
            if (submenu->performKeyEquivalent(event))
                return true;
            continue;
        }
        if (!item->isEnabled()
            || !event->matchesKeyEquivalent(item->keyEquivalent(), item->keyEquivalentModifierMask()))
            continue;
        if (auto menu = item->menu())
            menu->performActionForItemAtIndex(menu->indexOfItem(item));
        // The first match ends the search even when nobody answers its action.
        return true;
    }
    return false;
}

std::string NSMenu::description() const { return menuDescriptionText(*this); }

CGFloat NSMenu::menuBarHeight() const
{
    constexpr CGFloat kMenuBarHeight = 24;
    auto main = NSApplication::sharedApplication()->mainMenu();
    // Compares identity, so another menu with the same title and items gets 0.
    return main.get() == this ? kMenuBarHeight : 0;
}
