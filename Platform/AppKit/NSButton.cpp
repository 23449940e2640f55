/*
 * Implements a control that draws itself as a push button, checkbox or radio button and changes
 * its state when clicked. A click or a matching key equivalent ends in performClick(), which
 * updates the state, clears the other radios of the group and then sends the action. Setters that
 * change the content's size invalidate the intrinsic size, which is built from contentSize() and
 * the bezel metrics. Drawing paints the bezel first and the content over it. contentSize() and
 * drawContent() lay out title and image separately, so a change to gaps or positions has to be
 * made in both.
 */
#include "NSButton.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSStringDrawing.h"
#include "TextLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CGFloat kImageTitleGap = 4;
constexpr CGFloat kCheckBoxGap = 4;

// The side of the square for the check mark or radio circle, used for measuring and for drawing.
// Large controls share the regular size of 14.
CGFloat checkBoxSide(NSControlSize size)
{
    switch (size) {
    case NSControlSize::small:
        return 12;
    case NSControlSize::mini:
        return 10;
    case NSControlSize::regular:
    case NSControlSize::large:
        break;
    }
    return 14;
}

// Scales the image for the box and centres the result in it.
NSRect imageRectFitting(NSSize image, const NSRect& box, NSImageScaling scaling)
{
    NSSize size = scaledImageSize(image, box.size, scaling);
    return { { box.origin.x + (box.size.width - size.width) / 2, box.origin.y + (box.size.height - size.height) / 2 },
        size };
}

} // namespace

NSButton::NSButton(const NSRect& frame)
    : NSControl(frame)
{
}

std::shared_ptr<NSButton> NSButton::buttonWithTitle(
    const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action)
{
    auto button = makeObject<NSButton>();
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(std::move(action));
    // Comes last in each of these factories because the fitted size depends on the title, image
    // and type set before it.
    button->sizeToFit();
    return button;
}

std::shared_ptr<NSButton> NSButton::buttonWithImage(
    const std::shared_ptr<NSImage>& image, const std::shared_ptr<NSObject>& target, std::optional<std::string> action)
{
    auto button = makeObject<NSButton>();
    button->setTitle({});
    button->setImage(image);
    // With imageOnly, contentSize() and drawContent() leave the title out altogether.
    button->setImagePosition(NSCellImagePosition::imageOnly);
    button->setImageScaling(NSImageScaling::proportionallyDown);
    button->setTarget(target);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}

std::shared_ptr<NSButton> NSButton::buttonWithTitleAndImage(const std::string& title,
    const std::shared_ptr<NSImage>& image, const std::shared_ptr<NSObject>& target, std::optional<std::string> action)
{
    auto button = makeObject<NSButton>();
    button->setTitle(title);
    button->setImage(image);
    // Handled by the default branch of the layout switches: the image stands left of the title.
    button->setImagePosition(NSCellImagePosition::imageLeading);
    button->setTarget(target);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}

std::shared_ptr<NSButton> NSButton::checkboxWithTitle(
    const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action)
{
    auto button = makeObject<NSButton>();
    // Also sets the image position, so a different position has to be set after the type.
    button->setButtonType(NSButtonType::switchButton);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}

// Radios act as a group when they have the same superview and the same action; performClick() uses
// these two to find the ones to switch off.
std::shared_ptr<NSButton> NSButton::radioButtonWithTitle(
    const std::string& title, const std::shared_ptr<NSObject>& target, std::optional<std::string> action)
{
    auto button = makeObject<NSButton>();
    button->setButtonType(NSButtonType::radio);
    button->setTitle(title);
    button->setTarget(target);
    button->setAction(std::move(action));
    button->sizeToFit();
    return button;
}

void NSButton::setButtonType(NSButtonType type)
{
    m_buttonType = type;
    // Puts the mark left of the title, replacing any position set earlier. Going back to another
    // type later leaves this position in place.
    if (isCheckBoxLike())
        m_imagePosition = NSCellImagePosition::imageLeft;
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setBezelStyle(NSBezelStyle style)
{
    m_bezelStyle = style;
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setBordered(bool bordered)
{
    m_bordered = bordered;
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setTitle(std::string title)
{
    m_title = std::move(title);
    // displayedTitle() prefers the attributed title, so an old one would hide the new plain title.
    m_attributedTitle.reset();
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setAttributedTitle(AttributedTitle title)
{
    // The plain string is copied before the move below empties the source.
    m_title = title.string;
    m_attributedTitle = std::move(title);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setImage(std::shared_ptr<NSImage> image)
{
    m_image = std::move(image);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setImagePosition(NSCellImagePosition position)
{
    m_imagePosition = position;
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSButton::setContentTintColor(std::shared_ptr<NSColor> color)
{
    m_contentTintColor = std::move(color);
    // A tint changes colours only, so the intrinsic size stays valid.
    setNeedsDisplay(true);
}

// Reduces any number to one of the three states: a value such as 5 becomes on, and mixed becomes
// on unless mixed is allowed. It sends no action and leaves other radios alone; performClick()
// does both.
void NSButton::setState(NSControlStateValue state)
{
    if (state == NSControlStateValueMixed && !m_allowsMixedState)
        state = NSControlStateValueOn;
    else if (state != NSControlStateValueMixed && state != NSControlStateValueOff)
        state = NSControlStateValueOn;
    m_state = state;
    setNeedsDisplay(true);
}

// A value that cannot be read as an integer counts as 0; the result still goes through the checks
// in setState().
void NSButton::setObjectValue(Value value) { setState(value.toInt64().value_or(0)); }

// Types not listed keep their state when clicked. Drawing uses this too, so that only these types
// look filled while on.
bool NSButton::togglesState() const
{
    switch (m_buttonType) {
    case NSButtonType::pushOnPushOff:
    case NSButtonType::toggle:
    case NSButtonType::switchButton:
    case NSButtonType::radio:
    case NSButtonType::onOff:
        return true;
    default:
        return false;
    }
}

// Clicks cycle off, on, off, or off, on, mixed, off when mixed is allowed. A radio stays on when
// clicked again; it is a click on another radio of its group that clears it.
NSControlStateValue NSButton::nextState() const
{
    if (m_buttonType == NSButtonType::radio)
        return NSControlStateValueOn;
    if (m_state == NSControlStateValueOff)
        return NSControlStateValueOn;
    if (m_state == NSControlStateValueOn && m_allowsMixedState)
        return NSControlStateValueMixed;
    return NSControlStateValueOff;
}

void NSButton::controlWasClicked() { performClick(nullptr); }

void NSButton::performClick(const std::shared_ptr<NSObject>&)
{
    if (!isEnabled())
        return;
    if (togglesState()) {
        // The state changes before sendAction(), so the target already reads the new one.
        setState(nextState());
        if (m_buttonType == NSButtonType::radio) {
            if (auto parent = superview()) {
                for (auto& sibling : parent->subviews()) {
                    auto radio = std::dynamic_pointer_cast<NSButton>(sibling);
                    // setState() is used on the siblings, not performClick(), so switching them
                    // off sends no actions of their own.
                    if (radio && radio.get() != this && radio->m_buttonType == NSButtonType::radio
                        && radio->action() == action())
                        radio->setState(NSControlStateValueOff);
                }
            }
        }
    }
    sendAction();
}

bool NSButton::performKeyEquivalent(const std::shared_ptr<NSEvent>& event)
{
    // A disabled or hidden button must not take the key, so the event stays available to others.
    if (!event || !isEnabled() || isHiddenOrHasHiddenAncestor())
        return false;
    // A key that is not this button's goes to the base class; a match clicks the button and
    // reports the event as handled.
    if (!event->matchesKeyEquivalent(m_keyEquivalent, m_keyEquivalentModifierMask))
        return NSControl::performKeyEquivalent(event);
    performClick(nullptr);
    return true;
}

// The attributed title wins over both others. The alternate title shows only while the state is
// on, not while mixed, and only when it is not empty.
std::string NSButton::displayedTitle() const
{
    if (m_attributedTitle)
        return m_attributedTitle->string;
    if (m_state == NSControlStateValueOn && !m_alternateTitle.empty())
        return m_alternateTitle;
    return m_title;
}

NSStringAttributes NSButton::titleAttributes() const
{
    NSStringAttributes attributes;
    if (m_attributedTitle)
        attributes = m_attributedTitle->attributes;
    // Only what the attributed title left open is filled in, so its own font and colour survive,
    // even on a disabled button.
    if (!attributes.font)
        attributes.font = font();
    if (!attributes.foregroundColor) {
        // Disabled comes before the tint, so a tinted button still greys out. The tint colours the
        // title of borderless buttons only.
        if (!isEnabled())
            attributes.foregroundColor = NSColor::tertiaryLabelColor();
        else if (m_contentTintColor && !m_bordered)
            attributes.foregroundColor = m_contentTintColor;
        else
            attributes.foregroundColor = NSColor::controlTextColor();
    }
    // Set even over an attributed title's own mode, because drawContent() may give the title less
    // width than it needs.
    attributes.lineBreakMode = NSLineBreakMode::byTruncatingTail;
    return attributes;
}

// The natural bezel height by style, then adjusted by control size: a rounded bezel is 21 regular,
// 18 small, 15 mini and 24 large. drawBezel() uses it as an upper limit, intrinsicContentSize() as
// a lower one.
CGFloat NSButton::bezelHeight() const
{
    CGFloat regular = 21;
    if (m_bezelStyle == NSBezelStyle::inlineBezel)
        regular = 16;
    else if (m_bezelStyle == NSBezelStyle::regularSquare || m_bezelStyle == NSBezelStyle::smallSquare)
        regular = 22;
    switch (controlSize()) {
    case NSControlSize::small:
        return regular - 3;
    case NSControlSize::mini:
        return regular - 6;
    case NSControlSize::large:
        return regular + 3;
    case NSControlSize::regular:
        break;
    }
    return regular;
}

// Space on one side of the content; intrinsicContentSize() counts it twice. The vertical part is 0
// because bezelHeight() already sets the minimum height.
NSSize NSButton::bezelPadding() const
{
    if (!m_bordered || isCheckBoxLike())
        return { 0, 0 };
    switch (m_bezelStyle) {
    case NSBezelStyle::rounded:
    case NSBezelStyle::texturedRounded:
    case NSBezelStyle::roundRect:
    case NSBezelStyle::recessed:
        return { 12, 0 };
    case NSBezelStyle::inlineBezel:
        return { 8, 0 };
    case NSBezelStyle::helpButton:
    case NSBezelStyle::circular:
        return { 0, 0 };
    default:
        return { 6, 0 };
    }
}

NSSize NSButton::contentSize() const
{
    std::string title = displayedTitle();
    NSSize titleSize {};
    if (!title.empty() && m_imagePosition != NSCellImagePosition::imageOnly) {
        NSSize size = TextLayout::shared(title, titleAttributes())->size();
        // Rounded up so that a fractional text width does not end in a title cut short by less
        // than a point.
        titleSize = { std::ceil(size.width), std::ceil(size.height) };
    }
    NSSize imageSize {};
    if (isCheckBoxLike()) {
        CGFloat side = checkBoxSide(controlSize());
        imageSize = { side, side };
    } else if (m_image && m_imagePosition != NSCellImagePosition::noImage)
        imageSize = m_image->size();
    // An image without area counts as absent, so no gap is added for it.
    if (imageSize.width <= 0 || imageSize.height <= 0)
        return titleSize;
    if (titleSize.width <= 0)
        return imageSize;
    CGFloat gap = isCheckBoxLike() ? kCheckBoxGap : kImageTitleGap;
    switch (m_imagePosition) {
    case NSCellImagePosition::imageAbove:
    case NSCellImagePosition::imageBelow:
        return { std::max(imageSize.width, titleSize.width), imageSize.height + gap + titleSize.height };
    case NSCellImagePosition::imageOverlaps:
        return { std::max(imageSize.width, titleSize.width), std::max(imageSize.height, titleSize.height) };
    default:
        // Side by side the widths add up and the larger height counts: a regular checkbox with a
        // title 50 wide needs 14 + 4 + 50 = 68.
        return { imageSize.width + gap + titleSize.width, std::max(imageSize.height, titleSize.height) };
    }
}

NSSize NSButton::intrinsicContentSize() const
{
    NSSize content = contentSize();
    if (isCheckBoxLike() || !m_bordered)
        return content;
    if (m_bezelStyle == NSBezelStyle::helpButton || m_bezelStyle == NSBezelStyle::circular) {
        // Round buttons are square in outline, large enough for the larger side of the content.
        CGFloat side = std::max(bezelHeight(), std::max(content.width, content.height));
        return { side, side };
    }
    NSSize padding = bezelPadding();
    // A regular rounded button with a title of 40 × 14 becomes 40 + 24 = 64 wide and 21 high, as
    // the bezel is taller than the text.
    return { content.width + 2 * padding.width, std::max(bezelHeight(), content.height + 2 * padding.height) };
}

NSSize NSButton::sizeThatFits(NSSize proposed) const
{
    NSSize size = intrinsicContentSize();
    // Only the width gives way, since a title can be truncated; the height may exceed the
    // proposal.
    size.width = std::min(size.width, proposed.width);
    return size;
}

void NSButton::drawBezel(const NSRect& bounds)
{
    if (!m_bordered || isCheckBoxLike())
        return;
    // The accent fill marks a pressed button, a toggling one that is on, or one whose key
    // equivalent is Return. drawContent() repeats this test to choose white text, so the two have
    // to stay alike.
    bool filled = isHighlighted() || (togglesState() && m_state == NSControlStateValueOn) || m_keyEquivalent == "\r";
    auto fill
        = filled ? (m_bezelColor ? m_bezelColor : NSColor::controlAccentColor()) : NSColor::controlBackgroundColor();
    if (m_bezelStyle == NSBezelStyle::helpButton || m_bezelStyle == NSBezelStyle::circular) {
        // One less than the shorter side leaves half a point all round for the outline: bounds of
        // 21 × 21 give a circle of 20 at 0.5.
        CGFloat side = std::min(bounds.size.width, bounds.size.height) - 1;
        NSRect circle { { bounds.origin.x + (bounds.size.width - side) / 2,
                            bounds.origin.y + (bounds.size.height - side) / 2 },
            { side, side } };
        auto path = NSBezierPath::bezierPathWithOvalInRect(circle);
        fill->setFill();
        path->fill();
        NSColor::separatorColor()->setStroke();
        path->stroke();
        if (m_bezelStyle == NSBezelStyle::helpButton) {
            NSStringAttributes attributes { .font = NSFont::boldSystemFontOfSize(side * 0.6),
                .foregroundColor = NSColor::secondaryLabelColor(),
                .alignment = NSTextAlignment::center };
            // Laid out first only to learn the height, which centres the mark vertically; the
            // alignment attribute centres it horizontally.
            TextLayout mark("?", attributes, circle.size.width);
            NSRect rect = circle;
            rect.origin.y += (circle.size.height - mark.size().height) / 2;
            NSStringDrawInRect("?", rect, attributes);
        }
        return;
    }
    // A view taller than the bezel does not stretch it: in a height of 40 a regular rounded bezel
    // stays 21 and is centred, its outline starting at y 10.
    CGFloat height = std::min(bounds.size.height, bezelHeight());
    NSRect bezel { { bounds.origin.x + 0.5, bounds.origin.y + (bounds.size.height - height) / 2 + 0.5 },
        { std::max(0.0, bounds.size.width - 1), std::max(0.0, height - 1) } };
    // Half the height gives the inline style fully round ends; the square styles get 2, the others
    // 5.
    CGFloat radius = m_bezelStyle == NSBezelStyle::inlineBezel                                       ? height / 2
        : (m_bezelStyle == NSBezelStyle::regularSquare || m_bezelStyle == NSBezelStyle::smallSquare) ? 2
                                                                                                     : 5;
    auto path = NSBezierPath::bezierPathWithRoundedRect(bezel, radius, radius);
    fill->setFill();
    path->fill();
    NSColor::separatorColor()->setStroke();
    path->stroke();
}

void NSButton::drawCheckMark(const NSRect& box)
{
    // Mixed counts as on here: the box is filled the same way and only the mark inside differs.
    bool on = m_state != NSControlStateValueOff;
    auto accent = isEnabled() ? NSColor::controlAccentColor() : NSColor::tertiaryLabelColor();
    std::shared_ptr<NSBezierPath> outline = m_buttonType == NSButtonType::radio
        ? NSBezierPath::bezierPathWithOvalInRect(CGRectInset(box, 0.5, 0.5))
        : NSBezierPath::bezierPathWithRoundedRect(CGRectInset(box, 0.5, 0.5), 3, 3);
    (on ? accent : NSColor::controlBackgroundColor())->setFill();
    outline->fill();
    (on ? accent : NSColor::secondaryLabelColor())->setStroke();
    outline->stroke();
    if (!on)
        return;
    NSColor::whiteColor()->setFill();
    NSColor::whiteColor()->setStroke();
    if (m_buttonType == NSButtonType::radio) {
        // An inset of 0.32 on each side leaves a dot 36 percent as wide as the box, about 5 in a
        // box of 14.
        NSBezierPath::bezierPathWithOvalInRect(CGRectInset(box, box.size.width * 0.32, box.size.height * 0.32))->fill();
        return;
    }
    auto mark = NSBezierPath::bezierPath();
    // Follows the box but stays at least 1.5: a box of 14 gives 1.75, while a box of 10 would give
    // 1.25 and is raised.
    mark->setLineWidth(std::max(1.5, box.size.width / 8));
    mark->setLineCapStyle(NSLineCapStyle::round);
    CGFloat x = box.origin.x, y = box.origin.y, w = box.size.width, h = box.size.height;
    if (m_state == NSControlStateValueMixed) {
        // Mixed is a horizontal dash over the middle half of the box.
        mark->moveToPoint({ x + w * 0.25, y + h / 2 });
        mark->lineToPoint({ x + w * 0.75, y + h / 2 });
    } else {
        // Drawn in flipped coordinates: y grows downwards.
        mark->moveToPoint({ x + w * 0.22, y + h * 0.52 });
        // The low corner of the tick; in a box of 14 the line goes from about (3, 7) over (6, 10)
        // to (11, 4).
        mark->lineToPoint({ x + w * 0.42, y + h * 0.72 });
        mark->lineToPoint({ x + w * 0.78, y + h * 0.28 });
    }
    mark->stroke();
}

void NSButton::drawContent(const NSRect& bounds)
{
    NSSize content = contentSize();
    std::string title = m_imagePosition == NSCellImagePosition::imageOnly ? std::string() : displayedTitle();
    auto attributes = titleAttributes();
    bool filled = m_bordered && !isCheckBoxLike()
        && (isHighlighted() || (togglesState() && m_state == NSControlStateValueOn) || m_keyEquivalent == "\r");
    // White keeps the title readable on the accent fill. An attributed title keeps the colours
    // from titleAttributes().
    if (filled && !m_attributedTitle)
        attributes.foregroundColor = NSColor::whiteColor();

    NSSize imageSize {};
    std::shared_ptr<NSImage> image;
    if (isCheckBoxLike()) {
        // The mark takes the image's place in the layout, while image stays null because
        // drawCheckMark() paints it.
        CGFloat side = checkBoxSide(controlSize());
        imageSize = { side, side };
    } else {
        image = (m_state == NSControlStateValueOn && m_alternateImage) ? m_alternateImage : m_image;
        if (image && m_imagePosition != NSCellImagePosition::noImage)
            imageSize = image->size();
        else
            image.reset();
    }
    bool hasImage = imageSize.width > 0 && imageSize.height > 0;
    NSSize titleSize {};
    if (!title.empty()) {
        NSSize size = TextLayout::shared(title, attributes)->size();
        titleSize = { std::ceil(size.width), std::ceil(size.height) };
    }

    // Checkboxes and radios start at the left edge; other buttons centre their content.
    CGFloat startX = isCheckBoxLike() ? bounds.origin.x : bounds.origin.x + (bounds.size.width - content.width) / 2;
    CGFloat startY = bounds.origin.y + (bounds.size.height - content.height) / 2;
    // Content wider than the button would start left of it; pinning it to the left edge means that
    // only its right end is cut.
    startX = std::max(bounds.origin.x, startX);
    NSRect imageRect {}, titleRect {};
    CGFloat gap = isCheckBoxLike() ? kCheckBoxGap : kImageTitleGap;
    // With only a title or only an image there is nothing to arrange, so the image position and
    // the gap do not matter.
    if (!hasImage)
        titleRect = { { startX, bounds.origin.y + (bounds.size.height - titleSize.height) / 2 }, titleSize };
    else if (titleSize.width <= 0)
        imageRect = { { startX, startY }, imageSize };
    else {
        switch (m_imagePosition) {
        case NSCellImagePosition::imageRight:
        case NSCellImagePosition::imageTrailing:
            titleRect = { { startX, bounds.origin.y + (bounds.size.height - titleSize.height) / 2 }, titleSize };
            // Starts after the title and the gap: with a title 40 wide the image is 44 to the
            // right of startX.
            imageRect
                = { { startX + titleSize.width + gap, bounds.origin.y + (bounds.size.height - imageSize.height) / 2 },
                      imageSize };
            break;
        case NSCellImagePosition::imageAbove:
            // When stacked, both parts are centred across the width and startY is the top of the
            // pair, as y grows downwards.
            imageRect = { { bounds.origin.x + (bounds.size.width - imageSize.width) / 2, startY }, imageSize };
            titleRect
                = { { bounds.origin.x + (bounds.size.width - titleSize.width) / 2, startY + imageSize.height + gap },
                      titleSize };
            break;
        case NSCellImagePosition::imageBelow:
            titleRect = { { bounds.origin.x + (bounds.size.width - titleSize.width) / 2, startY }, titleSize };
            imageRect
                = { { bounds.origin.x + (bounds.size.width - imageSize.width) / 2, startY + titleSize.height + gap },
                      imageSize };
            break;
        case NSCellImagePosition::imageOverlaps:
            // Both parts are centred on the same point; the title is drawn later and so lies over
            // the image.
            imageRect = { { bounds.origin.x + (bounds.size.width - imageSize.width) / 2,
                              bounds.origin.y + (bounds.size.height - imageSize.height) / 2 },
                imageSize };
            titleRect = { { bounds.origin.x + (bounds.size.width - titleSize.width) / 2,
                              bounds.origin.y + (bounds.size.height - titleSize.height) / 2 },
                titleSize };
            break;
        // Covers the positions with the image on the left, including the one set for checkboxes
        // and radios.
        default:
            imageRect = { { startX, bounds.origin.y + (bounds.size.height - imageSize.height) / 2 }, imageSize };
            titleRect
                = { { startX + imageSize.width + gap, bounds.origin.y + (bounds.size.height - titleSize.height) / 2 },
                      titleSize };
            break;
        }
    }
    if (isCheckBoxLike())
        drawCheckMark(imageRect);
    else if (image) {
        auto drawn = image;
        // Only template images take the tint; others keep their own colours. Unlike the title's
        // tint, this applies to bordered buttons too.
        if (m_contentTintColor && image->isTemplate())
            drawn = image->tintedWithColor(*m_contentTintColor);
        drawn->drawInRect(imageRectFitting(image->size(), imageRect, m_imageScaling));
    }
    if (!title.empty()) {
        // Ends the title at the button's right edge so that tail truncation takes effect: a title
        // 90 wide starting at 20 in a button of 100 gets 80. Past the edge the width is 0, not
        // negative.
        titleRect.size.width
            = std::min(titleRect.size.width, std::max(0.0, CGRectGetMaxX(bounds) - titleRect.origin.x));
        NSStringDrawInRect(title, titleRect, attributes);
    }
}

// Repaints the whole bounds whatever part is dirty, with the bezel first because it would
// otherwise cover the content.
void NSButton::drawRect(const NSRect&)
{
    NSRect area = bounds();
    drawBezel(area);
    drawContent(area);
}
