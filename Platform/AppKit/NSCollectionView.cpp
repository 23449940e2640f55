/*
 * Turns a data source's sections and items into subviews and keeps their frames and selected state
 * current. loadItems caches the counts and items, then hands over to placeElements, which lets the
 * layout compute frames, resizes the view, sets the frames and ends in updateItemSelection. The
 * layout calls back into numberOfSections and numberOfItemsInSection, so the counts must be in
 * place before it runs. m_selection is the one record of what is selected; clicks change it
 * through the delegate, the other setters directly, and the items only mirror it.
 */
#include "NSCollectionView.h"

#include "NSBezierPath.h"
#include "NSClipView.h"
#include "NSCollectionViewFlowLayout.h"
#include "NSColor.h"
#include "NSEvent.h"

#include <algorithm>

namespace {
constexpr unsigned long kCommandKeyMask = 1ul << 20;
}

NSCollectionView::NSCollectionView(const NSRect& frame)
    : NSView(frame)
{
}

void NSCollectionView::setCollectionViewLayout(NSCollectionViewLayoutRef layout)
{
    // The old layout is detached before the new one is attached, so setting the same layout again
    // still leaves it connected. Attaching uses shared_from_this, so the view must already be
    // owned by a shared_ptr, which rules out calling this from a constructor.
    if (m_layout)
        m_layout->setCollectionView(nullptr);
    m_layout = std::move(layout);
    if (m_layout)
        m_layout->setCollectionView(std::static_pointer_cast<NSCollectionView>(shared_from_this()));
    setNeedsLayout(true);
    if (m_loaded)
        placeElements();
}

void NSCollectionView::registerItemFactory(const std::string& identifier, ItemFactory factory)
{
    if (factory)
        m_itemFactories[identifier] = std::move(factory);
    else
        m_itemFactories.erase(identifier);
}

void NSCollectionView::registerSupplementaryViewFactory(
    const std::string& kind, const std::string& identifier, ViewFactory factory)
{
    if (factory)
        m_viewFactories[{ kind, identifier }] = std::move(factory);
    else
        m_viewFactories.erase({ kind, identifier });
}

NSCollectionViewItemRef NSCollectionView::makeItemWithIdentifier(const std::string& identifier, const NSIndexPath&)
{
    // The pool is filled and emptied within loadItems, so reuse happens only while a reload is
    // asking the data source for items. Taking an item removes its entry, so no item is handed out
    // for two index paths.
    auto reusable = m_reusableItems.find(identifier);
    if (reusable != m_reusableItems.end()) {
        auto item = reusable->second;
        m_reusableItems.erase(reusable);
        item->prepareForReuse();
        return item;
    }
    auto factory = m_itemFactories.find(identifier);
    if (factory == m_itemFactories.end())
        return nullptr;
    // The identifier is stamped on here because loadItems pools only items that have one. A
    // factory may return null, which is passed on to the caller.
    auto item = factory->second();
    if (item)
        item->setIdentifier(identifier);
    return item;
}

std::shared_ptr<NSView> NSCollectionView::makeSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const NSIndexPath&)
{
    auto factory = m_viewFactories.find({ kind, identifier });
    return factory == m_viewFactories.end() ? nullptr : factory->second();
}

void NSCollectionView::reloadData() { loadItems(); }

void NSCollectionView::ensureLoaded()
{
    if (!m_loaded)
        loadItems();
}

long NSCollectionView::numberOfSections()
{
    ensureLoaded();
    return long(m_itemCounts.size());
}

long NSCollectionView::numberOfItemsInSection(long section)
{
    ensureLoaded();
    // A section out of range counts as empty, so the index below stays within m_itemCounts.
    if (section < 0 || section >= long(m_itemCounts.size()))
        return 0;
    return m_itemCounts[std::size_t(section)];
}

void NSCollectionView::loadItems()
{
    // Set before the data source is called: if it asks this view for its counts while loading,
    // ensureLoaded must not start a second load.
    m_loaded = true;
    for (auto& [path, item] : m_items) {
        if (item->isViewLoaded())
            item->view()->removeFromSuperview();
        // A pooled item may come back under another index path, so it drops its old state here;
        // updateItemSelection sets the right one at the end of placeElements.
        item->setSelected(false);
        if (!item->identifier().empty())
            m_reusableItems.emplace(item->identifier(), item);
    }
    m_items.clear();
    for (auto& [key, view] : m_supplementaryViews)
        view->removeFromSuperview();
    m_supplementaryViews.clear();
    m_itemCounts.clear();

    auto dataSource = m_dataSource.lock();
    // Without a data source there are no sections, so the loops below never touch the null
    // pointer. Negative answers are treated as zero.
    long sections = dataSource ? std::max(0l, dataSource->numberOfSectionsInCollectionView(*this)) : 0;
    // All counts are gathered before the first item is requested, so a data source that queries
    // this view while making items sees the complete new counts.
    for (long section = 0; section < sections; ++section)
        m_itemCounts.push_back(std::max(0l, dataSource->numberOfItemsInSection(*this, section)));
    auto self = std::static_pointer_cast<NSCollectionView>(shared_from_this());
    for (long section = 0; section < sections; ++section) {
        for (long index = 0; index < m_itemCounts[std::size_t(section)]; ++index) {
            NSIndexPath path { std::size_t(section), std::size_t(index) };
            auto item = dataSource->itemForRepresentedObjectAtIndexPath(*this, path);
            // A path without an item still counts in m_itemCounts, so the flow layout leaves its
            // place empty and later items do not move up.
            if (!item)
                continue;
            item->setCollectionView(self);
            m_items[path] = item;
            addSubview(item->view());
        }
    }
    // Items not taken again are gone for good.
    m_reusableItems.clear();
    // Selected paths that no longer exist are dropped without telling the delegate. With 5 items
    // in section 0, item 5 goes and item 4 stays. The section is tested first because it indexes
    // m_itemCounts.
    for (auto it = m_selection.begin(); it != m_selection.end();) {
        if (long(it->section) >= sections || long(it->item) >= m_itemCounts[it->section])
            it = m_selection.erase(it);
        else
            ++it;
    }
    placeElements();
}

void NSCollectionView::placeElements()
{
    // Resizing or data source calls made during placement can lead back here; the flag turns such
    // nested calls into no-ops. Callers make sure m_loaded is set, since the flow layout's count
    // queries would otherwise start a load in the middle of a pass.
    if (m_placing)
        return;
    m_placing = true;
    if (m_layout) {
        m_layout->prepareLayout();
        NSSize size = sizeForContent(m_layout->collectionViewContentSize());
        // The layout measures against the current bounds, so the first pass may use an outdated
        // width. If the view is 300 wide in a clip view of 400, it is resized to 400 and the lines
        // are computed again. The base class method is called directly, as the override exists to
        // trigger placement.
        if (size.width != frame().size.width || size.height != frame().size.height) {
            NSView::setFrameSize(size);
            // A new width changes the lines.
            m_layout->prepareLayout();
        }
    }
    for (auto& [path, item] : m_items) {
        std::optional<NSCollectionViewLayoutAttributes> attributes;
        if (m_layout)
            attributes = m_layout->layoutAttributesForItemAtIndexPath(path);
        // Items the layout does not know, or all items when there is no layout, get an empty frame
        // and so cannot be hit by a click.
        item->view()->setFrame(attributes ? attributes->frame : NSRect {});
    }
    auto flow = std::dynamic_pointer_cast<NSCollectionViewFlowLayout>(m_layout);
    auto dataSource = m_dataSource.lock();
    if (flow && dataSource) {
        for (std::size_t section = 0; section < m_itemCounts.size(); ++section) {
            for (auto& kind : { NSCollectionElementKindSectionHeader, NSCollectionElementKindSectionFooter }) {
                auto attributes = flow->layoutAttributesForSupplementaryView(kind, section);
                // Headers and footers are stored under item 0 of their section;
                // supplementaryViewForElementKind relies on the same key.
                auto key = std::make_pair(kind, NSIndexPath { section, 0 });
                auto existing = m_supplementaryViews.find(key);
                // No attributes means the section has no such element now, for example after its
                // header size became zero, so a view left from an earlier pass is taken down.
                if (!attributes) {
                    if (existing != m_supplementaryViews.end()) {
                        existing->second->removeFromSuperview();
                        m_supplementaryViews.erase(existing);
                    }
                    continue;
                }
                // The data source is asked once and the view is then kept across placements until
                // a reload. If it returns null nothing is stored, so the next placement asks
                // again.
                if (existing == m_supplementaryViews.end()) {
                    auto view = dataSource->viewForSupplementaryElementOfKind(*this, kind, key.second);
                    if (!view)
                        continue;
                    addSubview(view);
                    existing = m_supplementaryViews.emplace(key, view).first;
                }
                existing->second->setFrame(attributes->frame);
            }
        }
    }
    updateItemSelection();
    m_placing = false;
    setNeedsDisplay(true);
}

NSSize NSCollectionView::sizeForContent(NSSize content) const
{
    auto clip = std::dynamic_pointer_cast<NSClipView>(superview());
    NSSize visible = clip ? clip->bounds().size : frame().size;
    auto flow = std::dynamic_pointer_cast<NSCollectionViewFlowLayout>(m_layout);
    bool horizontal = flow && flow->scrollDirection() == NSCollectionViewScrollDirection::horizontal;
    // Outside a clip view the frame belongs to whoever set it, so the content never resizes it.
    if (!clip)
        return frame().size;
    if (horizontal)
        return { std::max(content.width, visible.width), visible.height };
    // The view fills at least the visible area, so clicks and background reach below short
    // content. Content of 300 by 1000 in a 400 by 600 clip view gives 400 by 1000; content only
    // 200 high gives 400 by 600.
    return { visible.width, std::max(content.height, visible.height) };
}

NSCollectionViewItemRef NSCollectionView::itemAtIndexPath(const NSIndexPath& path) const
{
    auto found = m_items.find(path);
    return found == m_items.end() ? nullptr : found->second;
}

std::optional<NSIndexPath> NSCollectionView::indexPathForItem(const NSCollectionViewItemRef& item) const
{
    for (auto& [path, each] : m_items) {
        if (each == item)
            return path;
    }
    return std::nullopt;
}

std::optional<NSIndexPath> NSCollectionView::indexPathForItemAtPoint(NSPoint point)
{
    ensureLoaded();
    // Item views are direct subviews, so their frames share the point's coordinates. Where frames
    // overlap, the lowest index path wins.
    for (auto& [path, item] : m_items) {
        if (item->isViewLoaded() && CGRectContainsPoint(item->view()->frame(), point))
            return path;
    }
    return std::nullopt;
}

std::vector<NSCollectionViewItemRef> NSCollectionView::visibleItems() const
{
    std::vector<NSCollectionViewItemRef> items;
    for (auto& [path, item] : m_items)
        items.push_back(item);
    return items;
}

NSRect NSCollectionView::frameForItemAtIndexPath(const NSIndexPath& path) const
{
    // Reads the layout's last prepared result, not the item's view, so a path whose item is null
    // can still have a frame.
    if (!m_layout)
        return {};
    auto attributes = m_layout->layoutAttributesForItemAtIndexPath(path);
    return attributes ? attributes->frame : NSRect {};
}

std::shared_ptr<NSView> NSCollectionView::supplementaryViewForElementKind(
    const std::string& kind, const NSIndexPath& path) const
{
    auto found = m_supplementaryViews.find({ kind, { path.section, 0 } });
    return found == m_supplementaryViews.end() ? nullptr : found->second;
}

void NSCollectionView::setSelectionIndexPaths(const NSIndexPathSet& paths)
{
    // Paths need not have an item yet: the selection may be set before the first load, and
    // loadItems later drops those out of range.
    m_selection = paths;
    updateItemSelection();
}

void NSCollectionView::selectItemsAtIndexPaths(const NSIndexPathSet& paths)
{
    // With single selection the old selection goes first and only the first path of the set is
    // taken, so an empty set clears the selection.
    if (!m_allowsMultipleSelection)
        m_selection.clear();
    for (auto& path : paths) {
        m_selection.insert(path);
        if (!m_allowsMultipleSelection)
            break;
    }
    updateItemSelection();
}

void NSCollectionView::deselectItemsAtIndexPaths(const NSIndexPathSet& paths)
{
    for (auto& path : paths)
        m_selection.erase(path);
    updateItemSelection();
}

void NSCollectionView::deselectAll()
{
    m_selection.clear();
    updateItemSelection();
}

void NSCollectionView::updateItemSelection()
{
    for (auto& [path, item] : m_items)
        item->setSelected(m_selection.count(path) > 0);
}

void NSCollectionView::userSelect(const NSIndexPath& path, unsigned long modifiers)
{
    auto delegate = m_delegate.lock();
    bool toggle = m_allowsMultipleSelection && (modifiers & kCommandKeyMask);
    NSIndexPathSet toDeselect;
    NSIndexPathSet toSelect;
    // With items 1 and 2 selected, a plain click on 1 proposes selecting 1 and deselecting 2; a
    // command click on 2 proposes only deselecting 2. Without multiple selection the command key
    // has no effect.
    if (toggle && m_selection.count(path))
        toDeselect.insert(path);
    else {
        toSelect.insert(path);
        if (!toggle) {
            for (auto& selected : m_selection) {
                if (selected != path)
                    toDeselect.insert(selected);
            }
        }
    }
    if (delegate && !toSelect.empty())
        toSelect = delegate->shouldSelectItemsAtIndexPaths(*this, toSelect);
    // If the delegate refuses the new item on a plain click, the old selection stays too. A toggle
    // has nothing to select when it deselects, so it must pass this test regardless.
    if (!toSelect.empty() || toggle) {
        if (delegate && !toDeselect.empty())
            toDeselect = delegate->shouldDeselectItemsAtIndexPaths(*this, toDeselect);
    } else
        toDeselect.clear();
    // Keeps the last selected item when an empty selection is not allowed: a command click on the
    // only selected item does nothing.
    if (!m_allowsEmptySelection && toSelect.empty() && toDeselect.size() >= m_selection.size())
        toDeselect.clear();
    for (auto& each : toDeselect)
        m_selection.erase(each);
    for (auto& each : toSelect)
        m_selection.insert(each);
    updateItemSelection();
    // The delegate is told after m_selection and the items are updated, so it reads the new
    // selection from its callbacks.
    if (delegate && !toDeselect.empty())
        delegate->didDeselectItemsAtIndexPaths(*this, toDeselect);
    if (delegate && !toSelect.empty())
        delegate->didSelectItemsAtIndexPaths(*this, toSelect);
}

void NSCollectionView::setBackgroundColors(std::vector<std::shared_ptr<NSColor>> colors)
{
    m_backgroundColors = std::move(colors);
    setNeedsDisplay(true);
}

void NSCollectionView::layout()
{
    NSView::layout();
    ensureLoaded();
    // The first load has already placed everything; this call serves later layout passes, when
    // ensureLoaded does nothing.
    placeElements();
}

void NSCollectionView::setFrameSize(NSSize size)
{
    NSView::setFrameSize(size);
    // Resizes made by placeElements itself are ignored here, and before the first load there is
    // nothing to place.
    if (m_loaded && !m_placing)
        placeElements();
}

void NSCollectionView::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    if (!event || !m_selectable) {
        NSView::mouseDown(event);
        return;
    }
    auto path = indexPathForItemAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
    if (!path) {
        if (m_allowsEmptySelection && !m_selection.empty()) {
            auto delegate = m_delegate.lock();
            // A copy is needed, because the loop below erases from m_selection while walking this
            // set.
            NSIndexPathSet toDeselect
                = delegate ? delegate->shouldDeselectItemsAtIndexPaths(*this, m_selection) : m_selection;
            for (auto& each : toDeselect)
                m_selection.erase(each);
            updateItemSelection();
            if (delegate && !toDeselect.empty())
                delegate->didDeselectItemsAtIndexPaths(*this, toDeselect);
        }
        return;
    }
    userSelect(*path, event->modifierFlags());
}

void NSCollectionView::drawRect(const NSRect&)
{
    if (m_backgroundColors.empty())
        return;
    // Only the first colour is used, and it must not be null. The whole bounds are filled,
    // whatever part is dirty.
    m_backgroundColors.front()->setFill();
    NSBezierPath::fillRect(bounds());
}
