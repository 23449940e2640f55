#pragma once

#include "NSButton.h"
#include "NSMenu.h"

// A button that shows the title of its selected menu item and, when clicked, pops its menu up at the selected
// item; choosing an item (through the presenter's answer, or selectItemAtIndex in code followed by a click of
// the item) selects it and sends the pop-up's action. A pull-down shows its first item as the title and never
// selects it. Items added through the pop-up (or added to its menu without an action) act through the pop-up.
// Main thread only.
class NSPopUpButton : public NSButton {
public:
    explicit NSPopUpButton(const NSRect& frame = {}, bool pullsDown = false);
    static std::shared_ptr<NSPopUpButton> popUpButtonWithTitle(
        const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action);

    // "AXPopUpButton", whose value is the selected item's title.
    std::string accessibilityRole() const override;
    std::string accessibilityValue() const override { return titleOfSelectedItem(); }

    const NSMenuRef& menu() const { return m_menu; }
    // nullptr is ignored.
    void setMenu(NSMenuRef);
    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool);
    bool autoenablesItems() const { return m_menu->autoenablesItems(); }
    void setAutoenablesItems(bool autoenables) { m_menu->setAutoenablesItems(autoenables); }

    // A title already in the menu is removed first, as on the platform.
    void addItemWithTitle(const std::string& title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void insertItemWithTitle(const std::string& title, long index);
    void removeItemWithTitle(const std::string& title);
    void removeItemAtIndex(long index);
    void removeAllItems();

    const std::vector<NSMenuItemRef>& itemArray() const { return m_menu->items(); }
    long numberOfItems() const { return m_menu->numberOfItems(); }
    NSMenuItemRef itemAtIndex(long index) const { return m_menu->itemAtIndex(index); }
    NSMenuItemRef itemWithTitle(const std::string& title) const { return m_menu->itemWithTitle(title); }
    std::vector<std::string> itemTitles() const;
    long indexOfItem(const NSMenuItemRef& item) const { return m_menu->indexOfItem(item); }
    long indexOfItemWithTitle(const std::string& title) const { return m_menu->indexOfItemWithTitle(title); }
    long indexOfItemWithTag(long tag) const { return m_menu->indexOfItemWithTag(tag); }
    NSMenuItemRef lastItem() const;

    // Selection; -1 (or an absent item) selects nothing. Selecting in code sends no action.
    void selectItem(const NSMenuItemRef&);
    void selectItemAtIndex(long index);
    void selectItemWithTitle(const std::string& title);
    bool selectItemWithTag(long tag);
    NSMenuItemRef selectedItem() const;
    long indexOfSelectedItem() const;
    // Empty without a selection.
    std::string titleOfSelectedItem() const;
    long selectedTag() const;

    // The title the button shows: a pull-down's first item, else the selected item's title.
    std::string displayedTitle() const;

    // Pops the menu up through the presenter; true when the user chose an item.
    bool popUp();

    Value objectValue() const override { return Value(indexOfSelectedItem()); }
    void setObjectValue(Value) override;
    NSSize intrinsicContentSize() const override;
    NSSize sizeThatFits(NSSize proposed) const override;
    const SelectorTable* selectorTable() const override;

protected:
    void controlWasClicked() override;
    void drawRect(const NSRect& dirtyRect) override;

private:
    void adoptItem(const NSMenuItemRef&);
    void itemChosen(const NSObjectRef& sender);
    void ensureSelection();

    NSMenuRef m_menu;
    std::weak_ptr<NSMenuItem> m_selectedItem;
    bool m_pullsDown { false };
};

using NSPopUpButtonRef = std::shared_ptr<NSPopUpButton>;
