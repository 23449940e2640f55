#pragma once

#include "DragPasteboard.h"
#include "NSCollectionViewItem.h"
#include "NSCollectionViewLayout.h"
#include "NSControlTypes.h"
#include "NSDraggingInfo.h"
#include "NSView.h"

#include <functional>
#include <map>
#include <vector>

class NSCollectionView;
class NSColor;

enum class NSCollectionViewDropOperation { on = 0, before = 1 };

// Where a collection view's elements come from. Defaults: one section, no items, no item, no supplementary view.
class NSCollectionViewDataSource {
public:
    virtual ~NSCollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(NSCollectionView&) { return 1; }
    virtual long numberOfItemsInSection(NSCollectionView&, long /*section*/) { return 0; }
    virtual NSCollectionViewItemRef itemForRepresentedObjectAtIndexPath(NSCollectionView&, const NSIndexPath&)
    {
        return nullptr;
    }
    virtual std::shared_ptr<NSView> viewForSupplementaryElementOfKind(
        NSCollectionView&, const std::string& /*kind*/, const NSIndexPath&)
    {
        return nullptr;
    }
};

// What a collection view asks and tells its delegate. Defaults accept the proposed selections, allow no drag
// and refuse drops.
class NSCollectionViewDelegate {
public:
    virtual ~NSCollectionViewDelegate() = default;
    virtual NSIndexPathSet shouldSelectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet& proposed)
    {
        return proposed;
    }
    virtual void didSelectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&) { }
    virtual NSIndexPathSet shouldDeselectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet& proposed)
    {
        return proposed;
    }
    virtual void didDeselectItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&) { }
    virtual bool canDragItemsAtIndexPaths(NSCollectionView&, const NSIndexPathSet&, const std::shared_ptr<NSEvent>&)
    {
        return false;
    }
    virtual std::optional<DragPasteboard::Item> pasteboardWriterForItemAtIndexPath(
        NSCollectionView&, const NSIndexPath&)
    {
        return std::nullopt;
    }
    virtual unsigned validateDrop(
        NSCollectionView&, NSDraggingInfo&, NSIndexPath& /*proposed*/, NSCollectionViewDropOperation&)
    {
        return NSDragOperationNone;
    }
    virtual bool acceptDrop(NSCollectionView&, NSDraggingInfo&, const NSIndexPath&, NSCollectionViewDropOperation)
    {
        return false;
    }
};

// The flow layout's questions to the delegate; nullopt leaves the layout's own value.
class NSCollectionViewDelegateFlowLayout : public NSCollectionViewDelegate {
public:
    virtual std::optional<NSSize> sizeForItemAtIndexPath(NSCollectionView&, NSCollectionViewLayout&, const NSIndexPath&)
    {
        return std::nullopt;
    }
    virtual std::optional<NSEdgeInsets> insetForSectionAtIndex(NSCollectionView&, NSCollectionViewLayout&, long)
    {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> minimumLineSpacingForSectionAtIndex(NSCollectionView&, NSCollectionViewLayout&, long)
    {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> minimumInteritemSpacingForSectionAtIndex(
        NSCollectionView&, NSCollectionViewLayout&, long)
    {
        return std::nullopt;
    }
    virtual std::optional<NSSize> referenceSizeForHeaderInSection(NSCollectionView&, NSCollectionViewLayout&, long)
    {
        return std::nullopt;
    }
    virtual std::optional<NSSize> referenceSizeForFooterInSection(NSCollectionView&, NSCollectionViewLayout&, long)
    {
        return std::nullopt;
    }
};

// A grid of items placed by its layout, in flipped coordinates. It loads its data on first layout (or at
// reloadData) and shows every item; items are made by the data source, ideally through
// makeItemWithIdentifier, which hands back items the last reload took down before making new ones from the
// registered factory. A click on an item of a selectable view proposes it (command toggles with multiple
// selection) to the delegate, which decides; programmatic selection asks nobody. As the document view of a
// scroll view it takes the clip view's width (vertical grids) or height (horizontal ones). Data source and
// delegate are held weakly. Main thread only.
class NSCollectionView : public NSView {
public:
    using ItemFactory = std::function<NSCollectionViewItemRef()>;
    using ViewFactory = std::function<std::shared_ptr<NSView>()>;

    explicit NSCollectionView(const NSRect& frame = {});

    const NSCollectionViewLayoutRef& collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(NSCollectionViewLayoutRef);
    std::shared_ptr<NSCollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<NSCollectionViewDataSource>& dataSource) { m_dataSource = dataSource; }
    std::shared_ptr<NSCollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSCollectionViewDelegate>& delegate) { m_delegate = delegate; }

    // The platform's class registration as factories; a null factory removes the registration.
    void registerItemFactory(const std::string& identifier, ItemFactory);
    template <typename Item> void registerClassForItem(const std::string& identifier)
    {
        registerItemFactory(identifier, [] { return makeObject<Item>(); });
    }
    void registerSupplementaryViewFactory(const std::string& kind, const std::string& identifier, ViewFactory);
    // nullptr when nothing is registered under the identifier.
    NSCollectionViewItemRef makeItemWithIdentifier(const std::string& identifier, const NSIndexPath&);
    std::shared_ptr<NSView> makeSupplementaryViewOfKind(
        const std::string& kind, const std::string& identifier, const NSIndexPath&);

    void reloadData();
    long numberOfSections();
    long numberOfItemsInSection(long section);
    NSCollectionViewItemRef itemAtIndexPath(const NSIndexPath&) const;
    std::optional<NSIndexPath> indexPathForItem(const NSCollectionViewItemRef&) const;
    std::optional<NSIndexPath> indexPathForItemAtPoint(NSPoint);
    std::vector<NSCollectionViewItemRef> visibleItems() const;
    NSRect frameForItemAtIndexPath(const NSIndexPath&) const;
    // The supplementary view shown for the kind and section, or nullptr.
    std::shared_ptr<NSView> supplementaryViewForElementKind(const std::string& kind, const NSIndexPath&) const;

    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }
    const NSIndexPathSet& selectionIndexPaths() const { return m_selection; }
    void setSelectionIndexPaths(const NSIndexPathSet&);
    void selectItemsAtIndexPaths(const NSIndexPathSet&);
    void deselectItemsAtIndexPaths(const NSIndexPathSet&);
    void deselectAll();

    const std::vector<std::shared_ptr<NSColor>>& backgroundColors() const { return m_backgroundColors; }
    void setBackgroundColors(std::vector<std::shared_ptr<NSColor>> colors);

    bool isFlipped() const override { return true; }
    void layout() override;
    void setFrameSize(NSSize) override;
    void mouseDown(const std::shared_ptr<NSEvent>&) override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    void ensureLoaded();
    void loadItems();
    void placeElements();
    void updateItemSelection();
    void userSelect(const NSIndexPath&, unsigned long modifiers);
    NSSize sizeForContent(NSSize content) const;

    NSCollectionViewLayoutRef m_layout;
    std::weak_ptr<NSCollectionViewDataSource> m_dataSource;
    std::weak_ptr<NSCollectionViewDelegate> m_delegate;
    std::map<std::string, ItemFactory> m_itemFactories;
    std::map<std::pair<std::string, std::string>, ViewFactory> m_viewFactories;
    std::multimap<std::string, NSCollectionViewItemRef> m_reusableItems;
    std::vector<long> m_itemCounts;
    std::map<NSIndexPath, NSCollectionViewItemRef> m_items;
    std::map<std::pair<std::string, NSIndexPath>, std::shared_ptr<NSView>> m_supplementaryViews;
    NSIndexPathSet m_selection;
    std::vector<std::shared_ptr<NSColor>> m_backgroundColors;
    bool m_loaded { false };
    bool m_placing { false };
    bool m_selectable { false };
    bool m_allowsMultipleSelection { false };
    bool m_allowsEmptySelection { true };
};

using NSCollectionViewRef = std::shared_ptr<NSCollectionView>;
