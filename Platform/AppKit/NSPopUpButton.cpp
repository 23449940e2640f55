/*
 * Implements a button that owns a menu, tracks one selected item and draws that item's title
 * beside an arrow box. Items without an action of their own are adopted: they get the button as
 * target and a private action, which the selector table routes to itemChosen(). That method
 * selects the item and then sends the button's action. The selection is a weak pointer checked
 * against the menu, because items can also be removed from the menu directly. Methods here that
 * change the menu's items repair or clear the selection, then ask for new layout and drawing.
 */
#include "NSPopUpButton.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSStringDrawing.h"
#include "Selector.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// The action the pop-up gives its items: choosing one reaches the pop-up, which selects it and sends its own.
constexpr const char* kItemAction = "_popUpItemChosen:";
// Measuring and drawing share this width, so a title that fits the intrinsic size stays clear of
// the arrow box.
constexpr CGFloat kArrowArea = 22;

} // namespace

NSPopUpButton::NSPopUpButton(const NSRect& frame, bool pullsDown)
    : NSButton(frame)
    , m_menu(makeObject<NSMenu>())
    , m_pullsDown(pullsDown)
{
    // The button's own title stays empty, since drawRect() takes its text from the menu.
    setTitle({});
    setBezelStyle(NSBezelStyle::rounded);
}

std::shared_ptr<NSPopUpButton> NSPopUpButton::popUpButtonWithTitle(
    const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action)
{
    auto button = makeObject<NSPopUpButton>();
    if (!title.empty())
        button->addItemWithTitle(title);
    button->setTarget(target);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}

const SelectorTable* NSPopUpButton::selectorTable() const
{
    // Built once and shared by all pop-ups; the superclass table is passed in so that its
    // selectors stay reachable.
    static const SelectorTable table(
        NSButton::selectorTable(), { SelectorTable::action<NSPopUpButton>(kItemAction, &NSPopUpButton::itemChosen) });
    return &table;
}

void NSPopUpButton::setMenu(NSMenuRef menu)
{
    if (!menu)
        return;
    m_menu = std::move(menu);
    for (auto& item : m_menu->items())
        adoptItem(item);
    // Selection starts afresh with a new menu: the first non-separator item for a pop-up, none for
    // a pull-down.
    m_selectedItem.reset();
    ensureSelection();
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSPopUpButton::setPullsDown(bool pullsDown)
{
    m_pullsDown = pullsDown;
    ensureSelection();
    setNeedsDisplay(true);
}

void NSPopUpButton::adoptItem(const NSMenuItemRef& item)
{
    // An item with its own action keeps it and bypasses this button. The same test makes repeated
    // adoption harmless, as an adopted item already has an action.
    if (!item || item->isSeparatorItem() || !item->action().empty())
        return;
    // The default weak hold matters: the button owns the menu and so its items, and a strong
    // target would close an ownership cycle. shared_from_this() also requires the button to be
    // owned by a shared_ptr, so this cannot run in the constructor.
    item->setTarget(shared_from_this());
    item->setAction(kItemAction);
}

void NSPopUpButton::ensureSelection()
{
    // A pull-down needs no selection, because it shows its first item whatever is selected.
    if (m_pullsDown)
        return;
    auto selected = m_selectedItem.lock();
    // Being alive is not enough: a removed item may still be held elsewhere.
    if (selected && m_menu->indexOfItem(selected) >= 0)
        return;
    m_selectedItem.reset();
    for (auto& item : m_menu->items()) {
        if (!item->isSeparatorItem()) {
            selectItem(item);
            return;
        }
    }
}

void NSPopUpButton::addItemWithTitle(const std::string& title) { insertItemWithTitle(title, numberOfItems()); }

void NSPopUpButton::addItemsWithTitles(const std::vector<std::string>& titles)
{
    for (auto& title : titles)
        addItemWithTitle(title);
}

void NSPopUpButton::insertItemWithTitle(const std::string& title, long index)
{
    long existing = m_menu->indexOfItemWithTitle(title);
    if (existing >= 0) {
        m_menu->removeItemAtIndex(existing);
        // Removing an earlier item shifts the rest down by one. With A, B, C, inserting A at 2
        // leaves B, C and index 1, giving B, A, C; without the step it would be B, C, A.
        if (existing < index)
            --index;
    }
    // Out-of-range positions are pulled to the nearest end, so -5 inserts first and 99 inserts
    // last.
    index = std::clamp(index, 0l, numberOfItems());
    auto item = NSMenuItem::makeItem(title);
    m_menu->insertItem(item, index);
    adoptItem(item);
    // If the replaced item was the selected one, its namesake does not inherit the selection; the
    // first non-separator item gets it.
    ensureSelection();
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSPopUpButton::removeItemWithTitle(const std::string& title) { removeItemAtIndex(indexOfItemWithTitle(title)); }

void NSPopUpButton::removeItemAtIndex(long index)
{
    // Also makes removing by an unknown title do nothing, since the lookup then gives a negative
    // index.
    if (index < 0 || index >= numberOfItems())
        return;
    m_menu->removeItemAtIndex(index);
    ensureSelection();
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSPopUpButton::removeAllItems()
{
    m_menu->removeAllItems();
    m_selectedItem.reset();
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

std::vector<std::string> NSPopUpButton::itemTitles() const
{
    std::vector<std::string> titles;
    for (auto& item : m_menu->items())
        titles.push_back(item->title());
    return titles;
}

NSMenuItemRef NSPopUpButton::lastItem() const
{
    return numberOfItems() ? m_menu->itemAtIndex(numberOfItems() - 1) : nullptr;
}

void NSPopUpButton::selectItem(const NSMenuItemRef& item)
{
    // The old mark is cleared before the new one is set, so selecting the same item again leaves
    // it on.
    if (auto previous = m_selectedItem.lock())
        previous->setState(NSControlStateValueOff);
    if (!item || m_menu->indexOfItem(item) < 0) {
        m_selectedItem.reset();
        setNeedsDisplay(true);
        return;
    }
    m_selectedItem = item;
    // A pull-down records the choice for selectedItem() but shows no mark.
    if (!m_pullsDown)
        item->setState(NSControlStateValueOn);
    setNeedsDisplay(true);
}

void NSPopUpButton::selectItemAtIndex(long index) { selectItem(m_menu->itemAtIndex(index)); }

void NSPopUpButton::selectItemWithTitle(const std::string& title) { selectItem(m_menu->itemWithTitle(title)); }

bool NSPopUpButton::selectItemWithTag(long tag)
{
    auto item = m_menu->itemWithTag(tag);
    // An unknown tag leaves the selection as it was, whereas selectItem() with an absent item
    // clears it.
    if (!item)
        return false;
    selectItem(item);
    return true;
}

NSMenuItemRef NSPopUpButton::selectedItem() const
{
    auto item = m_selectedItem.lock();
    // Covers an item taken out of the menu directly, after which no method here had a chance to
    // update the selection.
    if (item && m_menu->indexOfItem(item) < 0)
        return nullptr;
    return item;
}

long NSPopUpButton::indexOfSelectedItem() const
{
    auto item = selectedItem();
    return item ? m_menu->indexOfItem(item) : -1;
}

std::string NSPopUpButton::titleOfSelectedItem() const
{
    auto item = selectedItem();
    return item ? item->title() : std::string();
}

long NSPopUpButton::selectedTag() const
{
    auto item = selectedItem();
    return item ? item->tag() : -1;
}

// The value is an index, matching objectValue(); one that is not an integer becomes -1 and clears
// the selection.
void NSPopUpButton::setObjectValue(Value value) { selectItemAtIndex(long(value.toInt64().value_or(-1))); }

std::string NSPopUpButton::displayedTitle() const
{
    if (m_pullsDown) {
        auto first = m_menu->itemAtIndex(0);
        return first ? first->title() : std::string();
    }
    return titleOfSelectedItem();
}

void NSPopUpButton::itemChosen(const NSObjectRef& sender)
{
    auto item = std::dynamic_pointer_cast<NSMenuItem>(sender);
    if (!item || m_menu->indexOfItem(item) < 0)
        return;
    // Selecting first lets the receiver of the action read the new selection.
    selectItem(item);
    sendAction();
}

bool NSPopUpButton::popUp()
{
    if (!isEnabled())
        return false;
    // Items may have been added straight to the menu since the last adoption, so they are caught
    // up before it is shown.
    for (auto& item : m_menu->items())
        adoptItem(item);
    auto self = std::static_pointer_cast<NSView>(shared_from_this());
    // Both cases name the bottom left corner: y grows downwards in a flipped view, so the bottom
    // is at the height there and at 0 otherwise.
    NSPoint location = isFlipped() ? NSPoint { 0, bounds().size.height } : NSPoint { 0, 0 };
    return m_menu->popUpMenuPositioningItem(m_pullsDown ? nullptr : selectedItem(), location, self);
}

// The click itself sends no action; that waits until itemChosen() runs.
void NSPopUpButton::controlWasClicked() { popUp(); }

NSSize NSPopUpButton::intrinsicContentSize() const
{
    CGFloat widest = 0;
    auto attributes = titleAttributes();
    for (auto& item : m_menu->items()) {
        if (item->isSeparatorItem() || item->title().empty())
            continue;
        // The widest title counts rather than the selected one, so the size does not change with
        // the selection. Titles 40.2 and 63.5 wide give 64 + 12 + 22 = 98.
        widest = std::max(widest, std::ceil(TextLayout::shared(item->title(), attributes)->size().width));
    }
    NSSize base = NSButton::intrinsicContentSize();
    return { widest + 12 + kArrowArea, base.height };
}

NSSize NSPopUpButton::sizeThatFits(NSSize proposed) const
{
    NSSize size = intrinsicContentSize();
    // Only the width yields to the proposal; a long title then has less room, while the height
    // stays as it is.
    size.width = std::min(size.width, proposed.width);
    return size;
}

void NSPopUpButton::drawRect(const NSRect&)
{
    NSRect area = bounds();
    CGFloat height = std::min(area.size.height, 21.0);
    // The bezel is at most 21 high and centred; the half-point inset keeps a one-point outline
    // within the bounds. Bounds of 100 by 25 give an origin of 0.5, 2.5 and a size of 99 by 20.
    NSRect bezel { { area.origin.x + 0.5, area.origin.y + (area.size.height - height) / 2 + 0.5 },
        { std::max(0.0, area.size.width - 1), std::max(0.0, height - 1) } };
    if (isBordered()) {
        auto path = NSBezierPath::bezierPathWithRoundedRect(bezel, 5, 5);
        NSColor::controlBackgroundColor()->setFill();
        path->fill();
        NSColor::separatorColor()->setStroke();
        path->stroke();
        // The box is 16 wide and ends 2 points before the bezel's right edge, with the same gap
        // above and below.
        NSRect arrow { { CGRectGetMaxX(bezel) - kArrowArea + 4, bezel.origin.y + 2 },
            { kArrowArea - 6, bezel.size.height - 4 } };
        auto arrowPath = NSBezierPath::bezierPathWithRoundedRect(arrow, 4, 4);
        (isEnabled() ? NSColor::controlAccentColor() : NSColor::tertiaryLabelColor())->setFill();
        arrowPath->fill();
        // Up and down chevrons (flipped coordinates).
        CGFloat cx = CGRectGetMidX(arrow), cy = CGRectGetMidY(arrow);
        auto chevrons = NSBezierPath::bezierPath();
        chevrons->setLineWidth(1.5);
        chevrons->moveToPoint({ cx - 3, cy - 1.5 });
        chevrons->lineToPoint({ cx, cy - 4.5 });
        chevrons->lineToPoint({ cx + 3, cy - 1.5 });
        chevrons->moveToPoint({ cx - 3, cy + 1.5 });
        chevrons->lineToPoint({ cx, cy + 4.5 });
        chevrons->lineToPoint({ cx + 3, cy + 1.5 });
        NSColor::whiteColor()->setStroke();
        chevrons->stroke();
    }
    std::string title = displayedTitle();
    if (title.empty())
        return;
    auto attributes = titleAttributes();
    NSSize size = TextLayout::shared(title, attributes)->size();
    // The text starts 9 points in and stops where the arrow area begins: a width of 98 leaves 67,
    // enough for the 64 measured above.
    NSRect titleRect { { area.origin.x + 9, area.origin.y + (area.size.height - size.height) / 2 },
        { std::max(0.0, area.size.width - 9 - kArrowArea), std::ceil(size.height) } };
    NSStringDrawInRect(title, titleRect, attributes);
}
