/*
 * Draws a titled group box, a separator line or a custom bordered box, and keeps one content view
 * fitted inside it. contentFrame() derives the content rectangle from the bounds, type, title
 * position, border and margins; resizing, layout and margin changes apply it to the content view.
 * The first content view is made in the constructor but joins the view tree later, because a box
 * under construction is not yet owned by a shared pointer. The space contentFrame() leaves free
 * has to match what drawRect() paints there.
 */
#include "NSBox.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSStringDrawing.h"

#include <algorithm>

namespace {
// Shared by contentFrame(), which reserves this strip, and drawRect(), which places the title and
// the frame line in it.
constexpr CGFloat kTitleHeight = 16;
}

NSBox::NSBox(const NSRect& frame)
    : NSView(frame)
{
    m_contentView = makeObject<NSView>();
    m_contentView->setFrame(contentFrame());
}

void NSBox::ensureContentViewInstalled() const
{
    // weak_from_this() is expired until a shared pointer owns the box; the flag then stays false
    // and a later call tries again.
    if (m_contentViewInstalled || weak_from_this().expired())
        return;
    // Set before addSubview(), so that a call to contentView() from within it returns at the check
    // above.
    m_contentViewInstalled = true;
    if (m_contentView && !m_contentView->superview())
        const_cast<NSBox*>(this)->addSubview(m_contentView);
}

const std::shared_ptr<NSView>& NSBox::contentView() const
{
    ensureContentViewInstalled();
    return m_contentView;
}

// Installs the content view even if nobody has asked for it before the box enters a view tree.
void NSBox::viewWillMoveToSuperview(const std::shared_ptr<NSView>& superview)
{
    NSView::viewWillMoveToSuperview(superview);
    ensureContentViewInstalled();
}

void NSBox::setBoxType(NSBoxType type)
{
    // The type changes the result of contentFrame(); the content view gets its new frame in
    // layout(), not here.
    m_boxType = type;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void NSBox::setTitlePosition(NSTitlePosition position)
{
    m_titlePosition = position;
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void NSBox::setTitle(std::string title)
{
    m_title = std::move(title);
    setNeedsDisplay(true);
}

void NSBox::setFillColor(std::shared_ptr<NSColor> color)
{
    m_fillColor = std::move(color);
    setNeedsDisplay(true);
}

void NSBox::setBorderColor(std::shared_ptr<NSColor> color)
{
    m_borderColor = std::move(color);
    setNeedsDisplay(true);
}

void NSBox::setBorderWidth(CGFloat width)
{
    // A negative width would push the content outside the box and reverse the inset in drawRect().
    m_borderWidth = std::max(0.0, width);
    setNeedsLayout(true);
    setNeedsDisplay(true);
}

void NSBox::setCornerRadius(CGFloat radius)
{
    m_cornerRadius = std::max(0.0, radius);
    setNeedsDisplay(true);
}

void NSBox::setTransparent(bool transparent)
{
    m_transparent = transparent;
    setNeedsDisplay(true);
}

void NSBox::setContentViewMargins(NSSize margins)
{
    m_contentViewMargins = margins;
    setNeedsLayout(true);
    if (m_contentView)
        m_contentView->setFrame(contentFrame());
}

void NSBox::setContentView(std::shared_ptr<NSView> view)
{
    // Marks the first content view as dealt with, so that ensureContentViewInstalled() adds
    // nothing later, also after nullptr has removed the content.
    m_contentViewInstalled = true;
    if (m_contentView)
        m_contentView->removeFromSuperview();
    m_contentView = std::move(view);
    if (m_contentView) {
        m_contentView->setFrame(contentFrame());
        addSubview(m_contentView);
    }
}

// A primary box of 200 × 100 with a title and margins of 5 gives x 6, width 188 and height 100 -
// 16 - 1 - 10 = 73. Its y is 6 unflipped and 21 flipped. Sizes stop at 0 when the box is too
// small.
NSRect NSBox::contentFrame() const
{
    NSRect rect = bounds();
    if (m_boxType == NSBoxType::separator)
        return rect;
    CGFloat border = m_boxType == NSBoxType::custom ? m_borderWidth : 1;
    CGFloat top = border;
    // The title strip replaces the top border instead of adding to it. A custom box draws no
    // title, so it reserves no strip.
    if (m_titlePosition != NSTitlePosition::noTitle && m_boxType != NSBoxType::custom)
        top = kTitleHeight;
    CGFloat dx = border + m_contentViewMargins.width;
    CGFloat dy = m_contentViewMargins.height;
    NSRect content = rect;
    content.origin.x += dx;
    content.size.width = std::max(0.0, rect.size.width - 2 * dx);
    content.size.height = std::max(0.0, rect.size.height - top - border - 2 * dy);
    // The title sits at the top edge: the high y of an unflipped box.
    content.origin.y += isFlipped() ? top + dy : border + dy;
    return content;
}

void NSBox::setFrameSize(NSSize size)
{
    // The base class goes first because contentFrame() reads the bounds that follow from the new
    // size.
    NSView::setFrameSize(size);
    if (m_contentView)
        m_contentView->setFrame(contentFrame());
}

void NSBox::layout()
{
    NSView::layout();
    if (m_contentView)
        m_contentView->setFrame(contentFrame());
}

void NSBox::drawRect(const NSRect&)
{
    if (m_transparent)
        return;
    NSRect rect = bounds();
    if (m_boxType == NSBoxType::separator) {
        NSColor::separatorColor()->setFill();
        // The line runs along the longer side, centred across the other: in a 200 × 5 box it
        // covers y 2 to 3.
        if (rect.size.width >= rect.size.height)
            NSBezierPath::fillRect(
                { { rect.origin.x, rect.origin.y + rect.size.height / 2 - 0.5 }, { rect.size.width, 1 } });
        else
            NSBezierPath::fillRect(
                { { rect.origin.x + rect.size.width / 2 - 0.5, rect.origin.y }, { 1, rect.size.height } });
        return;
    }
    if (m_boxType == NSBoxType::custom) {
        // A stroke lies half on each side of its path, so insetting by half the width keeps the
        // border inside the bounds.
        CGFloat inset = m_borderWidth / 2;
        auto path
            = NSBezierPath::bezierPathWithRoundedRect(CGRectInset(rect, inset, inset), m_cornerRadius, m_cornerRadius);
        if (m_fillColor) {
            m_fillColor->setFill();
            path->fill();
        }
        if (m_borderWidth > 0) {
            (m_borderColor ? m_borderColor : NSColor::separatorColor())->setStroke();
            path->setLineWidth(m_borderWidth);
            path->stroke();
        }
        return;
    }
    NSRect frame = rect;
    if (m_titlePosition != NSTitlePosition::noTitle) {
        // The frame's top line runs through the middle of the title strip, 8 below the top edge.
        // Unflipped, the smaller height alone lowers it; flipped, the origin has to move too.
        frame.size.height -= kTitleHeight / 2;
        if (isFlipped())
            frame.origin.y += kTitleHeight / 2;
    }
    auto path = NSBezierPath::bezierPathWithRoundedRect(CGRectInset(frame, 0.5, 0.5), 5, 5);
    NSColor::colorWithWhite(0, 0.05)->setFill();
    path->fill();
    NSColor::separatorColor()->setStroke();
    path->stroke();
    if (m_titlePosition != NSTitlePosition::noTitle && !m_title.empty()) {
        NSStringAttributes attributes { .font = NSFont::systemFontOfSize(11),
            .foregroundColor = NSColor::labelColor() };
        // Leaves 8 free on each side; a box narrower than 16 gets a title width of 0, not a
        // negative one.
        NSRect titleRect { { rect.origin.x + 8, isFlipped() ? rect.origin.y : CGRectGetMaxY(rect) - kTitleHeight },
            { std::max(0.0, rect.size.width - 16), kTitleHeight } };
        NSStringDrawInRect(m_title, titleRect, attributes);
    }
}
