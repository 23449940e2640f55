/*
 * Hands out status items but keeps only weak references to them, so expired entries stay in the
 * list until a removal or a listing sweeps them out.
 */
#include "NSStatusBar.h"

#include "NSStatusItem.h"

#include <algorithm>

std::shared_ptr<NSStatusBar> NSStatusBar::systemStatusBar()
{
    static auto bar = makeObject<NSStatusBar>();
    return bar;
}

std::shared_ptr<NSStatusItem> NSStatusBar::statusItemWithLength(CGFloat length)
{
    auto item = makeObject<NSStatusItem>(std::static_pointer_cast<NSStatusBar>(shared_from_this()), length);
    // Inserting at the front gives statusItems() its order. The entry does not keep the item
    // alive, so a caller that drops the result loses it.
    m_items.insert(m_items.begin(), item);
    return item;
}

void NSStatusBar::removeStatusItem(const std::shared_ptr<NSStatusItem>& item)
{
    std::erase_if(m_items, [&](auto& held) { return held.expired() || held.lock() == item; });
}

std::vector<std::shared_ptr<NSStatusItem>> NSStatusBar::statusItems() const
{
    std::erase_if(m_items, [](auto& held) { return held.expired(); });
    std::vector<std::shared_ptr<NSStatusItem>> items;
    for (auto& held : m_items) {
        if (auto item = held.lock())
            items.push_back(std::move(item));
    }
    return items;
}
