#pragma once

#include "NSView.h"

class NSColor;

enum class NSBoxType { primary = 0, separator = 2, custom = 4 };
enum class NSTitlePosition {
    noTitle = 0,
    aboveTop = 1,
    atTop = 2,
    belowTop = 3,
    aboveBottom = 4,
    atBottom = 5,
    belowBottom = 6
};

// A container that draws a frame around a content view: the standard grouping box, a separator line, or a
// custom box with fill colour, border colour and width and corner radius. The content view fills the box inside
// its border and margins. Main thread only.
class NSBox : public NSView {
public:
    explicit NSBox(const NSRect& frame = {});

    NSBoxType boxType() const { return m_boxType; }
    void setBoxType(NSBoxType);
    NSTitlePosition titlePosition() const { return m_titlePosition; }
    void setTitlePosition(NSTitlePosition);
    const std::string& title() const { return m_title; }
    void setTitle(std::string);
    const std::shared_ptr<NSColor>& fillColor() const { return m_fillColor; }
    void setFillColor(std::shared_ptr<NSColor>);
    const std::shared_ptr<NSColor>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::shared_ptr<NSColor>);
    CGFloat borderWidth() const { return m_borderWidth; }
    void setBorderWidth(CGFloat);
    CGFloat cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(CGFloat);
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool);
    NSSize contentViewMargins() const { return m_contentViewMargins; }
    void setContentViewMargins(NSSize);

    const std::shared_ptr<NSView>& contentView() const;
    // Replaces the content view (a subview of the box) and gives it the content frame; nullptr removes it.
    void setContentView(std::shared_ptr<NSView>);
    // The content view's frame in the box's coordinates.
    NSRect contentFrame() const;

    void setFrameSize(NSSize) override;
    void layout() override;
    void viewWillMoveToSuperview(const std::shared_ptr<NSView>&) override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    // Puts the first content view into the view tree once the box is held by a shared pointer.
    void ensureContentViewInstalled() const;

    NSBoxType m_boxType { NSBoxType::primary };
    NSTitlePosition m_titlePosition { NSTitlePosition::atTop };
    std::string m_title { "Title" };
    std::shared_ptr<NSColor> m_fillColor;
    std::shared_ptr<NSColor> m_borderColor;
    CGFloat m_borderWidth { 1 };
    CGFloat m_cornerRadius { 0 };
    bool m_transparent { false };
    NSSize m_contentViewMargins { 5, 5 };
    std::shared_ptr<NSView> m_contentView;
    mutable bool m_contentViewInstalled { false };
};

using NSBoxRef = std::shared_ptr<NSBox>;
