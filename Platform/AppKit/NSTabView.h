#pragma once

#include "NSTabViewItem.h"
#include "NSView.h"

#include <vector>

class NSTabView;

enum class NSTabPosition { none = 0, top = 1, left = 2, bottom = 3, right = 4 };
enum class NSTabViewBorderType { none = 0, line = 1, bezel = 2 };

// What a tab view asks and tells its delegate about selection. Empty defaults; shouldSelect allows.
class NSTabViewDelegate {
public:
    virtual ~NSTabViewDelegate() = default;
    virtual bool tabViewShouldSelectTabViewItem(NSTabView&, const NSTabViewItemRef&) { return true; }
    virtual void tabViewWillSelectTabViewItem(NSTabView&, const NSTabViewItemRef&) { }
    virtual void tabViewDidSelectTabViewItem(NSTabView&, const NSTabViewItemRef&) { }
    virtual void tabViewDidChangeNumberOfTabViewItems(NSTabView&) { }
};

// Pages of which one is shown: the selected item's view fills the content rectangle (the bounds, less the tab
// strip and border when shown). Selecting asks the delegate (held weakly), swaps the views and tells it before
// and after; the items' view controllers hear disappear and appear in the platform's order while the tab view
// is in a visible window (the old page disappears before the new one appears). The first item added is selected. Main
// thread only.
class NSTabView : public NSView {
public:
    explicit NSTabView(const NSRect& frame = {});

    const std::vector<NSTabViewItemRef>& tabViewItems() const { return m_items; }
    long numberOfTabViewItems() const { return long(m_items.size()); }
    void addTabViewItem(const NSTabViewItemRef&);
    void insertTabViewItem(const NSTabViewItemRef&, long index);
    void removeTabViewItem(const NSTabViewItemRef&);
    // -1 when absent.
    long indexOfTabViewItem(const NSTabViewItemRef&) const;
    long indexOfTabViewItemWithIdentifier(const Value&) const;
    NSTabViewItemRef tabViewItemAtIndex(long index) const;

    NSTabViewItemRef selectedTabViewItem() const { return m_selected.lock(); }
    // Nothing for an item not in the tab view, or when the delegate refuses.
    void selectTabViewItem(const NSTabViewItemRef&);
    void selectTabViewItemAtIndex(long index);
    void selectTabViewItemWithIdentifier(const Value&);
    void selectFirstTabViewItem() { selectTabViewItemAtIndex(0); }
    void selectNextTabViewItem();
    void selectPreviousTabViewItem();

    NSTabPosition tabPosition() const { return m_tabPosition; }
    void setTabPosition(NSTabPosition);
    NSTabViewBorderType tabViewBorderType() const { return m_borderType; }
    void setTabViewBorderType(NSTabViewBorderType);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    NSRect contentRect() const;

    std::shared_ptr<NSTabViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSTabViewDelegate>& delegate) { m_delegate = delegate; }

    void setFrameSize(NSSize) override;
    void layout() override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    void show(const NSTabViewItemRef& item, const NSTabViewItemRef& previous);

    std::vector<NSTabViewItemRef> m_items;
    std::weak_ptr<NSTabViewItem> m_selected;
    std::weak_ptr<NSTabViewDelegate> m_delegate;
    NSTabPosition m_tabPosition { NSTabPosition::top };
    NSTabViewBorderType m_borderType { NSTabViewBorderType::bezel };
    bool m_drawsBackground { true };
};

using NSTabViewRef = std::shared_ptr<NSTabView>;
