#pragma once

#include "NSClipView.h"

enum class NSBorderType { noBorder = 0, lineBorder = 1, bezelBorder = 2, grooveBorder = 3 };
enum class NSScrollerStyle { legacy = 0, overlay = 1 };

inline const std::string NSScrollViewWillStartLiveScrollNotification = "NSScrollViewWillStartLiveScrollNotification";
inline const std::string NSScrollViewDidLiveScrollNotification = "NSScrollViewDidLiveScrollNotification";
inline const std::string NSScrollViewDidEndLiveScrollNotification = "NSScrollViewDidEndLiveScrollNotification";

// A view that shows part of a document view through its clip view and scrolls it with the wheel. A wheel event
// scrolls the clip view (kept within the document) and posts the live-scroll notifications in the default
// centre with the scroll view as object. Legacy scrollers take 15 points of the width; overlay ones none.
// Main thread only.
class NSScrollView : public NSView {
public:
    explicit NSScrollView(const NSRect& frame = {});

    const std::shared_ptr<NSClipView>& contentView() const;
    // Replaces the clip view, keeping the document view; nullptr is ignored.
    void setContentView(std::shared_ptr<NSClipView>);
    std::shared_ptr<NSView> documentView() const { return contentView()->documentView(); }
    void setDocumentView(std::shared_ptr<NSView>);
    NSRect documentVisibleRect() const { return m_contentView->documentVisibleRect(); }
    // The clip view's size for a frame size, scroller and border settings.
    NSSize contentSize() const;

    bool hasVerticalScroller() const { return m_hasVerticalScroller; }
    void setHasVerticalScroller(bool);
    bool hasHorizontalScroller() const { return m_hasHorizontalScroller; }
    void setHasHorizontalScroller(bool);
    bool autohidesScrollers() const { return m_autohidesScrollers; }
    void setAutohidesScrollers(bool autohides) { m_autohidesScrollers = autohides; }
    NSScrollerStyle scrollerStyle() const { return m_scrollerStyle; }
    void setScrollerStyle(NSScrollerStyle);
    NSBorderType borderType() const { return m_borderType; }
    void setBorderType(NSBorderType);
    bool drawsBackground() const { return m_contentView->drawsBackground(); }
    void setDrawsBackground(bool);
    std::shared_ptr<NSColor> backgroundColor() const { return m_contentView->backgroundColor(); }
    void setBackgroundColor(std::shared_ptr<NSColor> color) { m_contentView->setBackgroundColor(std::move(color)); }
    NSEdgeInsets contentInsets() const { return m_contentInsets; }
    void setContentInsets(NSEdgeInsets);
    bool automaticallyAdjustsContentInsets() const { return m_automaticallyAdjustsContentInsets; }
    void setAutomaticallyAdjustsContentInsets(bool adjusts) { m_automaticallyAdjustsContentInsets = adjusts; }
    CGFloat verticalLineScroll() const { return m_lineScroll; }
    void setLineScroll(CGFloat scroll) { m_lineScroll = scroll; }

    // Places the clip view inside the border, insets and scrollers.
    void tile();
    // Scrolls the clip view to the point (constrained to the document).
    void scrollToPoint(NSPoint);
    // Scrolls so that the document's top (flipped: its lowest y) is visible.
    void scrollToTop();

    void scrollWheel(const std::shared_ptr<NSEvent>&) override;
    void viewWillMoveToSuperview(const std::shared_ptr<NSView>&) override;
    void setFrameSize(NSSize) override;
    void layout() override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    // Puts the clip view into the view tree once the scroll view is held by a shared pointer.
    void ensureClipViewInstalled() const;

    std::shared_ptr<NSClipView> m_contentView;
    std::shared_ptr<NSView> m_headerView;
    NSEdgeInsets m_contentInsets {};
    NSBorderType m_borderType { NSBorderType::noBorder };
    NSScrollerStyle m_scrollerStyle { NSScrollerStyle::overlay };
    CGFloat m_lineScroll { 10 };
    bool m_hasVerticalScroller { false };
    bool m_hasHorizontalScroller { false };
    bool m_autohidesScrollers { false };
    bool m_automaticallyAdjustsContentInsets { true };
    bool m_tiling { false };
    mutable bool m_clipViewInstalled { false };
};

using NSScrollViewRef = std::shared_ptr<NSScrollView>;
