/*
 * Shows text in a text layer, truncated at rest, and slides it back and forth under the pointer
 * when it is wider than the view. setStringValue measures the text, and layout turns that size
 * into the resting frame, the scrolling frame, the duration and whether scrolling is possible.
 * mouseEntered starts the cycle, animationDidStop keeps it going with a pause before each change
 * of direction, and mouseExited ends it. Layout and the animations call shared_from_this, so the
 * label must be held by a shared_ptr.
 */
#include "QZScrollLabel.h"

#include "CABasicAnimation.h"
#include "CALayer.h"
#include "CAMediaTimingFunction.h"
#include "CATextLayer.h"
#include "DispatchQueue.h"
#include "DispatchTime.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSScreen.h"
#include "NSStringDrawing.h"
#include "NSTrackingArea.h"

#include <cmath>
#include <limits>

namespace {

const std::string kScrollKey = "scroll";
const std::string kReverseScrollKey = "reverseScroll";
constexpr std::uint64_t kDefaultSpeed = 40;
constexpr double kPause = 0.5;
// Line-fragment origin plus font leading.
constexpr unsigned kMeasureOptions = 3;

} // namespace

QZScrollLabel::QZScrollLabel(const NSRect& frame)
    : NSView(frame)
{
    // Layer backing comes first, since the text layer needs a layer to sit in. Masking clips the
    // text that runs past the edges during a scroll.
    setWantsLayer(true);
    if (auto& backing = layer()) {
        backing->addSublayer(textLayer());
        backing->setMasksToBounds(true);
    }
}

const std::shared_ptr<CATextLayer>& QZScrollLabel::textLayer()
{
    if (!m_textLayer) {
        m_textLayer = CATextLayer::layer();
        m_textLayer->setTruncationMode(kCATruncationMiddle);
        m_textLayer->setWrapped(false);
        m_textLayer->setFont(NSFont::systemFontOfSize(13));
        m_textLayer->setFontSize(13);
        auto screen = NSScreen::mainScreen();
        m_textLayer->setContentsScale(screen ? screen->backingScaleFactor() : 1.0);
    }
    return m_textLayer;
}

std::optional<std::string> QZScrollLabel::stringValue() const
{
    return m_textLayer ? m_textLayer->string() : std::nullopt;
}

void QZScrollLabel::setStringValue(const std::optional<std::string>& value)
{
    auto& layer = textLayer();
    layer->setString(value.value_or(""));
    if (!value) {
        // Clears the geometry of the old text too, so that mouseEntered cannot start a scroll with
        // it before the next layout.
        m_textSize = {};
        m_originFrame = {};
        m_scrollOriginFrame = {};
        m_canScroll = false;
        m_animationDuration = 0;
        layer->removeAllAnimations();
        setNeedsLayout(true);
        return;
    }
    NSStringAttributes attributes { .font = layer->font() };
    constexpr CGFloat unlimited = std::numeric_limits<CGFloat>::max();
    NSRect rect = NSStringBoundingRectWithSize(*value, { unlimited, unlimited }, kMeasureOptions, attributes);
    // Rounded up, so that a width of 41.2 is held as 42 and the text is not cut.
    m_textSize = { std::ceil(rect.size.width), std::ceil(rect.size.height) };
    setNeedsLayout(true);
}

std::shared_ptr<NSFont> QZScrollLabel::font() const { return m_textLayer ? m_textLayer->font() : nullptr; }

void QZScrollLabel::setFont(const std::shared_ptr<NSFont>& font)
{
    if (!font)
        return;
    // The font must be in the layer before the text is measured, because setStringValue reads it
    // from there.
    textLayer()->setFont(font);
    textLayer()->setFontSize(font->pointSize());
    // Measure the text again with the new font.
    setStringValue(stringValue());
}

std::shared_ptr<NSColor> QZScrollLabel::textColor() const
{
    if (!m_textLayer || !m_textLayer->foregroundColor())
        return nullptr;
    return NSColor::colorWithCGColor(*m_textLayer->foregroundColor());
}

void QZScrollLabel::setTextColor(const std::shared_ptr<NSColor>& color)
{
    textLayer()->setForegroundColor(color ? std::optional(color->CGColorValue()) : std::nullopt);
}

NSLineBreakMode QZScrollLabel::lineBreakMode() const
{
    const auto& mode = m_textLayer->truncationMode();
    if (mode == kCATruncationStart)
        return NSLineBreakMode::byTruncatingHead;
    if (mode == kCATruncationEnd)
        return NSLineBreakMode::byTruncatingTail;
    return NSLineBreakMode::byTruncatingMiddle;
}

void QZScrollLabel::setLineBreakMode(NSLineBreakMode mode)
{
    switch (mode) {
    case NSLineBreakMode::byTruncatingHead:
        textLayer()->setTruncationMode(kCATruncationStart);
        break;
    case NSLineBreakMode::byTruncatingTail:
        textLayer()->setTruncationMode(kCATruncationEnd);
        break;
    case NSLineBreakMode::byTruncatingMiddle:
        textLayer()->setTruncationMode(kCATruncationMiddle);
        break;
    default:
        break;
    }
}

void QZScrollLabel::setSpeed(std::uint64_t speed)
{
    // The speed is a divisor in layout, so zero selects the default instead.
    m_speed = speed == 0 ? kDefaultSpeed : speed;
    setNeedsLayout(true);
}

NSSize QZScrollLabel::sizeToFit()
{
    setFrameSize(m_textSize);
    setNeedsLayout(true);
    return m_textSize;
}

void QZScrollLabel::removeAllTrackingAreas()
{
    auto areas = trackingAreas();
    for (auto& area : areas)
        removeTrackingArea(area);
}

void QZScrollLabel::layout()
{
    NSView::layout();
    auto& layer = textLayer();
    if (!layer->string()) {
        layer->setFrame(CGRectZero);
        removeAllTrackingAreas();
        return;
    }
    CGFloat width = bounds().size.width, height = bounds().size.height;
    CGFloat y = (height - m_textSize.height) / 2;
    layer->setFrame({ { 0, y }, { width, m_textSize.height } });
    m_scrollOriginFrame = { { 0, y }, m_textSize };
    m_originFrame = layer->frame();
    m_canScroll = m_textSize.width > width;
    // Distance divided by points per second: a 300-point text in a 100-point label at speed 40
    // takes 5 seconds. When the text fits, the result is zero or negative, but m_canScroll then
    // keeps mouseEntered from using it.
    m_animationDuration = (m_textSize.width - width) / double(m_speed);

    // A tracking area has a fixed rectangle, so the old ones are dropped and one is made for the
    // current bounds; otherwise they would pile up with each layout.
    removeAllTrackingAreas();
    auto self = std::static_pointer_cast<NSResponder>(shared_from_this());
    addTrackingArea(
        makeObject<NSTrackingArea>(bounds(), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways, self));
}

std::shared_ptr<CABasicAnimation> QZScrollLabel::makeAnimation(double toValue)
{
    auto animation = CABasicAnimation::animationWithKeyPath("transform.translation.x");
    animation->setDuration(m_animationDuration);
    // Kept on the layer after finishing, so the text holds its end position during the pause and
    // animationDidStop can still find the animation by key.
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(kCAFillModeForwards);
    animation->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    animation->setToValue(Value(toValue));
    animation->setDelegate(std::static_pointer_cast<QZScrollLabel>(shared_from_this()));
    return animation;
}

std::shared_ptr<CABasicAnimation> QZScrollLabel::createScrollAnimation()
{
    // Negative when the text is wider: its right end comes to the label's right edge.
    return makeAnimation(bounds().size.width - textLayer()->bounds().size.width);
}

std::shared_ptr<CABasicAnimation> QZScrollLabel::createReverseScrollAnimation() { return makeAnimation(0); }

void QZScrollLabel::mouseEntered(const std::shared_ptr<NSEvent>& event)
{
    NSView::mouseEntered(event);
    if (!m_canScroll || !m_isScrollEnable)
        return;
    auto& layer = textLayer();
    // The full-width frame must be set before the animation is made, as createScrollAnimation
    // reads the layer's width. A 300-point text in a 100-point label gives -200; the resting frame
    // would give 0.
    layer->setFrame(m_scrollOriginFrame);
    layer->removeAllAnimations();
    layer->addAnimation(createScrollAnimation(), kScrollKey);
}

void QZScrollLabel::mouseExited(const std::shared_ptr<NSEvent>& event)
{
    NSView::mouseExited(event);
    // Raised ahead of the checks, so a pause already running is cancelled even if scrolling has
    // since been disabled.
    ++m_hoverGeneration;
    if (!m_canScroll || !m_isScrollEnable)
        return;
    textLayer()->setFrame(m_originFrame);
    textLayer()->removeAllAnimations();
}

void QZScrollLabel::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    NSView::mouseDown(event);
    if (m_clickHandler)
        m_clickHandler(*this);
}

void QZScrollLabel::addAnimationAfterPause(bool forward)
{
    auto self = std::static_pointer_cast<QZScrollLabel>(shared_from_this());
    std::uint64_t generation = m_hoverGeneration;
    // The block holds the label, keeping it alive until the pause is over.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + kPause, [self, forward, generation] {
        // The pointer left during the pause: the layer is back at rest and stays still.
        if (self->m_hoverGeneration != generation)
            return;
        if (forward)
            self->textLayer()->addAnimation(self->createScrollAnimation(), kScrollKey);
        else
            self->textLayer()->addAnimation(self->createReverseScrollAnimation(), kReverseScrollKey);
    });
}

void QZScrollLabel::animationDidStop(const std::shared_ptr<CAAnimation>& animation, bool finished)
{
    auto& layer = textLayer();
    // An animation cut short ends the cycle: the layer goes back to rest and no new pause starts.
    if (!finished) {
        layer->setFrame(m_originFrame);
        layer->removeAllAnimations();
        return;
    }
    if (animation && animation == layer->animationForKey(kScrollKey)) {
        addAnimationAfterPause(false);
    } else if (animation && animation == layer->animationForKey(kReverseScrollKey)) {
        // Both kept animations go. The reverse one ended at offset 0, so removing them causes no
        // jump, and the forward scroll starts over after the pause.
        layer->removeAllAnimations();
        addAnimationAfterPause(true);
    }
}
