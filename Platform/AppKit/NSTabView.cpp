/*
 * Keeps an ordered list of pages and places the selected page's view in the area left over by the
 * tab strip and border. Every way of selecting a page ends in selectTabViewItem, which consults
 * the delegate and then has show() swap the views. The automatic selections after an insertion or
 * a removal take the same path, so the delegate can refuse those too. contentRect() is the one
 * source of the page's frame, applied when the page is shown and again on resize and layout.
 */
#include "NSTabView.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSStringDrawing.h"
#include "NSViewController.h"
#include "NSWindow.h"

#include <algorithm>

namespace {
constexpr CGFloat kTabStripHeight = 24;
}

NSTabView::NSTabView(const NSRect& frame)
    : NSView(frame)
{
}

void NSTabView::addTabViewItem(const NSTabViewItemRef& item) { insertTabViewItem(item, numberOfTabViewItems()); }

void NSTabView::insertTabViewItem(const NSTabViewItemRef& item, long index)
{
    // An item already in the list is ignored, not moved. Keeping nulls out matters because the
    // lookup and drawing loops dereference entries unchecked.
    if (!item || indexOfTabViewItem(item) >= 0)
        return;
    // Out-of-range positions are pulled in: with three items, 9 becomes 3 and appends, while -1
    // becomes 0.
    index = std::clamp(index, 0l, numberOfTabViewItems());
    m_items.insert(m_items.begin() + index, item);
    item->setTabView(std::static_pointer_cast<NSTabView>(shared_from_this()));
    if (auto delegate = m_delegate.lock())
        delegate->tabViewDidChangeNumberOfTabViewItems(*this);
    // This runs after the count callback, so a selection the delegate made there is kept. If the
    // delegate refuses, nothing is selected and the next insertion tries again.
    if (!selectedTabViewItem())
        selectTabViewItem(item);
}

void NSTabView::removeTabViewItem(const NSTabViewItemRef& item)
{
    long index = indexOfTabViewItem(item);
    if (index < 0)
        return;
    bool wasSelected = selectedTabViewItem() == item;
    // The page's view leaves and the selection is cleared first, so the selection made further
    // down starts with no previous page to take out.
    if (wasSelected) {
        if (auto view = item->view())
            view->removeFromSuperview();
        m_selected.reset();
    }
    m_items.erase(m_items.begin() + index);
    item->setTabView(nullptr);
    if (auto delegate = m_delegate.lock())
        delegate->tabViewDidChangeNumberOfTabViewItems(*this);
    // The page that moved into the freed slot is selected, or the new last one: removing index 2
    // of three items leaves two, so min(2, 1) picks index 1.
    if (wasSelected && !m_items.empty())
        selectTabViewItemAtIndex(std::min(index, numberOfTabViewItems() - 1));
}

long NSTabView::indexOfTabViewItem(const NSTabViewItemRef& item) const
{
    auto found = std::find(m_items.begin(), m_items.end(), item);
    return found == m_items.end() ? -1 : long(found - m_items.begin());
}

long NSTabView::indexOfTabViewItemWithIdentifier(const Value& identifier) const
{
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        if (m_items[index]->identifier() == identifier)
            return long(index);
    }
    return -1;
}

NSTabViewItemRef NSTabView::tabViewItemAtIndex(long index) const
{
    if (index < 0 || index >= numberOfTabViewItems())
        return nullptr;
    return m_items[std::size_t(index)];
}

void NSTabView::selectTabViewItemAtIndex(long index) { selectTabViewItem(tabViewItemAtIndex(index)); }

void NSTabView::selectTabViewItemWithIdentifier(const Value& identifier)
{
    // An unknown identifier gives index -1, which gives a null item, which selectTabViewItem
    // ignores, so the selection stays as it was.
    selectTabViewItem(tabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier)));
}

void NSTabView::selectNextTabViewItem()
{
    // With nothing selected the index is -1, so this selects the first page, while
    // selectPreviousTabViewItem does nothing. Neither wraps around at the ends.
    long index = indexOfTabViewItem(selectedTabViewItem());
    if (index + 1 < numberOfTabViewItems())
        selectTabViewItemAtIndex(index + 1);
}

void NSTabView::selectPreviousTabViewItem()
{
    long index = indexOfTabViewItem(selectedTabViewItem());
    if (index > 0)
        selectTabViewItemAtIndex(index - 1);
}

void NSTabView::selectTabViewItem(const NSTabViewItemRef& item)
{
    if (!item || indexOfTabViewItem(item) < 0)
        return;
    auto previous = selectedTabViewItem();
    if (previous == item)
        return;
    // The locked reference keeps the delegate alive through all three callbacks, even if its owner
    // lets go of it during one of them.
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->tabViewShouldSelectTabViewItem(*this, item))
        return;
    if (delegate)
        delegate->tabViewWillSelectTabViewItem(*this, item);
    show(item, previous);
    if (delegate)
        delegate->tabViewDidSelectTabViewItem(*this, item);
}

void NSTabView::show(const NSTabViewItemRef& item, const NSTabViewItemRef& previous)
{
    // Taking the old page out of a visible window and putting the new one in tells their controllers.
    if (previous) {
        if (auto oldView = previous->view())
            oldView->removeFromSuperview();
    }
    // The selection is updated before the new view goes in, so code that runs while the view is
    // being added already sees the new item as selected.
    m_selected = item;
    if (auto view = item->view()) {
        view->setFrame(contentRect());
        addSubview(view);
    }
    setNeedsDisplay(true);
}

void NSTabView::setTabPosition(NSTabPosition position)
{
    m_tabPosition = position;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void NSTabView::setTabViewBorderType(NSTabViewBorderType type)
{
    m_borderType = type;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

NSRect NSTabView::contentRect() const
{
    NSRect rect = bounds();
    CGFloat border = m_borderType == NSTabViewBorderType::none ? 0 : 1;
    CGFloat strip = m_tabPosition == NSTabPosition::none ? 0 : kTabStripHeight;
    rect = CGRectInset(rect, border, border);
    if (m_tabPosition == NSTabPosition::top || m_tabPosition == NSTabPosition::bottom) {
        rect.size.height = std::max(0.0, rect.size.height - strip);
        // A top strip lies at low y in a flipped view, a bottom strip in an unflipped one; only
        // then must the content move up in y. For 300 by 200 bounds with a border and a top strip,
        // the height is 200 - 2 - 24 = 174, and y is 25 when flipped or 1 when not.
        bool stripAtLowY = (m_tabPosition == NSTabPosition::top) == isFlipped();
        if (stripAtLowY)
            rect.origin.y += strip;
    } else if (m_tabPosition == NSTabPosition::left || m_tabPosition == NSTabPosition::right) {
        rect.size.width = std::max(0.0, rect.size.width - strip);
        if (m_tabPosition == NSTabPosition::left)
            rect.origin.x += strip;
    }
    return rect;
}

void NSTabView::setFrameSize(NSSize size)
{
    NSView::setFrameSize(size);
    if (auto item = selectedTabViewItem())
        if (auto view = item->view())
            view->setFrame(contentRect());
}

void NSTabView::layout()
{
    NSView::layout();
    if (auto item = selectedTabViewItem())
        if (auto view = item->view())
            view->setFrame(contentRect());
}

void NSTabView::drawRect(const NSRect&)
{
    if (m_borderType != NSTabViewBorderType::none) {
        NSColor::separatorColor()->setStroke();
        // The outline sits half a point outside the content, so a one-point stroke fills the point
        // that contentRect() reserved for the border and does not cover the page.
        NSBezierPath::bezierPathWithRect(CGRectInset(contentRect(), -0.5, -0.5))->stroke();
    }
    if (m_tabPosition != NSTabPosition::top || m_items.empty())
        return;
    NSRect area = bounds();
    NSStringAttributes attributes { .font = NSFont::systemFontOfSize(12),
        .foregroundColor = NSColor::labelColor(),
        .alignment = NSTextAlignment::center };
    // Tabs share the width but stop growing at 120, and the row is centred. Three tabs in 300
    // points are 100 wide and start at 0; in 600 points they are 120 wide and start at (600 - 360)
    // / 2 = 120.
    CGFloat width = std::min(120.0, area.size.width / CGFloat(m_items.size()));
    CGFloat x = area.origin.x + (area.size.width - width * CGFloat(m_items.size())) / 2;
    CGFloat y = isFlipped() ? area.origin.y : CGRectGetMaxY(area) - kTabStripHeight;
    auto selected = selectedTabViewItem();
    for (auto& item : m_items) {
        NSRect tab { { x + 1, y + 2 }, { width - 2, kTabStripHeight - 4 } };
        auto path = NSBezierPath::bezierPathWithRoundedRect(tab, 5, 5);
        (item == selected ? NSColor::controlAccentColor() : NSColor::controlBackgroundColor())->setFill();
        path->fill();
        NSColor::separatorColor()->setStroke();
        path->stroke();
        auto itemAttributes = attributes;
        if (item == selected)
            itemAttributes.foregroundColor = NSColor::whiteColor();
        NSStringDrawInRect(item->label(), CGRectInset(tab, 4, 2), itemAttributes);
        x += width;
    }
}
