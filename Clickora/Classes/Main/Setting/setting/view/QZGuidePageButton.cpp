/*
 * Stacks an icon on a blurred backdrop and shapes the backdrop into a circle during layout. The
 * constructor leaves the button bare; withFrame completes it through setupViews. Mouse events go
 * to QZControl first and then change only the icon's opacity.
 */
#include "QZGuidePageButton.h"

#include "CALayer.h"
#include "NSImageView.h"
#include "NSView+Extensions.h"
#include "NSView+Frame.h"
#include "NSVisualEffectView.h"

using namespace ViewFrame;

namespace {

constexpr CGFloat kIconSize = 30;

} // namespace

std::shared_ptr<QZGuidePageButton> QZGuidePageButton::withFrame(const NSRect& frame)
{
    auto button = std::make_shared<QZGuidePageButton>(Passkey {}, frame);
    button->setupViews();
    return button;
}

QZGuidePageButton::QZGuidePageButton(Passkey, const NSRect& frame)
    : QZControl(frame)
{
}

void QZGuidePageButton::setupViews()
{
    // The backdrop goes in first so that the icon lies above it.
    addSubview(effectView());
    addSubview(iconView());
    // The layer must exist before the shadow calls below use it.
    setWantsLayer(true);
    layer()->setShadowColor(CGColor { 0, 0, 0, 1 });
    layer()->setShadowOpacity(0.2f);
    layer()->setShadowRadius(5);
}

const std::shared_ptr<NSImageView>& QZGuidePageButton::iconView()
{
    if (!m_iconView) {
        m_iconView = makeObject<NSImageView>();
        m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_iconView;
}

const std::shared_ptr<NSVisualEffectView>& QZGuidePageButton::effectView()
{
    if (!m_effectView) {
        m_effectView = makeObject<NSVisualEffectView>();
        m_effectView->setBlendingMode(NSVisualEffectBlendingMode::withinWindow);
        m_effectView->setMaterial(NSVisualEffectMaterial::popover);
    }
    return m_effectView;
}

void QZGuidePageButton::layout()
{
    QZControl::layout();
    NSRect area = bounds();
    effectView()->setFrame(area);
    // Half the height makes a square button round: 60 gives radius 30, with the icon at 15, 15.
    // The rounding is on the backdrop because clipping the button's own layer would cut off its
    // shadow.
    setCornerRadius(*effectView(), area.size.height / 2);
    iconView()->setFrame(
        { { (area.size.width - kIconSize) / 2, (area.size.height - kIconSize) / 2 }, { kIconSize, kIconSize } });
}

void QZGuidePageButton::mouseDown(const NSEventRef& event)
{
    QZControl::mouseDown(event);
    iconView()->setAlphaValue(0.5);
}

void QZGuidePageButton::mouseUp(const NSEventRef& event)
{
    QZControl::mouseUp(event);
    // Restored on every release that arrives here, whatever the base class made of it.
    iconView()->setAlphaValue(1.0);
}
