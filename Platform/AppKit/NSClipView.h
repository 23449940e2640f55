#pragma once

#include "NSView.h"

class NSColor;

// The view of a scroll view that shows part of its document view: its bounds origin is the scroll position in
// the document's coordinates. Flipped when the document is. Posts NSViewBoundsDidChangeNotification on every
// bounds change when asked to. Main thread only.
class NSClipView : public NSView {
public:
    explicit NSClipView(const NSRect& frame = {});

    const std::shared_ptr<NSView>& documentView() const { return m_documentView; }
    // Replaces the document view (a subview of the clip view) and scrolls to its top.
    void setDocumentView(std::shared_ptr<NSView>);
    NSRect documentRect() const;
    // The visible part of the document, in the document's coordinates.
    NSRect documentVisibleRect() const;

    // A bounds rectangle moved so that it stays within the document (the top-left corner when the document is
    // smaller than the clip view).
    virtual NSRect constrainBoundsRect(const NSRect& proposed) const;
    // Moves the bounds origin to the point (not constrained).
    virtual void scrollToPoint(NSPoint);

    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    const std::shared_ptr<NSColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<NSColor> color) { m_backgroundColor = std::move(color); }

    bool isFlipped() const override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    std::shared_ptr<NSView> m_documentView;
    std::shared_ptr<NSColor> m_backgroundColor;
    bool m_drawsBackground { true };
};

using NSClipViewRef = std::shared_ptr<NSClipView>;
