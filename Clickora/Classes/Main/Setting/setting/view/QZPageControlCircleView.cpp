/*
 * Draws the dot in an inner circle view and animates that view's layer between two looks.
 * setIsSelected stores just the flag; a call to refreshSelection must follow to show it. The
 * target is computed from the flag, the colours and the current frame size, so call it again after
 * a resize. Repeated calls do not add up, since each target is absolute.
 */
#include "QZPageControlCircleView.h"

#include "CAAnimationGroup.h"
#include "CABasicAnimation.h"
#include "CALayer.h"
#include "NSColor.h"
#include "NSView+Extensions.h"

namespace {

constexpr CGFloat kSelectedScale = 1.23;
// Half of the extra scale, negated: -(1.23 - 1) / 2. Change it together with kSelectedScale or the
// dot drifts when selected.
constexpr CGFloat kSelectedOffset = -0.115;
constexpr double kSelectDuration = 0.2;

// Packs the sixteen matrix entries row by row for use as an animation value.
Value transformValue(const CATransform3D& t)
{
    return Value(Array { Value(t.m11), Value(t.m12), Value(t.m13), Value(t.m14), Value(t.m21), Value(t.m22),
        Value(t.m23), Value(t.m24), Value(t.m31), Value(t.m32), Value(t.m33), Value(t.m34), Value(t.m41), Value(t.m42),
        Value(t.m43), Value(t.m44) });
}

Value colorValue(const std::optional<CGColor>& color)
{
    // A layer without a background colour gives an empty value as the starting point.
    if (!color)
        return Value();
    return Value(NSObjectRef(NSColor::colorWithCGColor(*color)));
}

} // namespace

std::shared_ptr<QZPageControlCircleView> QZPageControlCircleView::withFrame(const NSRect& frame)
{
    auto dot = std::make_shared<QZPageControlCircleView>(Passkey {}, frame);
    dot->addSubview(dot->circleView());
    dot->setWantsLayer(true);
    // The selected circle is larger than the dot's bounds and must not be clipped.
    dot->layer()->setMasksToBounds(false);
    return dot;
}

QZPageControlCircleView::QZPageControlCircleView(Passkey, const NSRect& frame)
    : QZControl(frame)
    , m_normalColor(NSColor::lightGrayColor())
    , m_selectedColor(NSColor::controlAccentColor())
{
}

const std::shared_ptr<NSView>& QZPageControlCircleView::circleView()
{
    if (!m_circleView) {
        m_circleView = makeObject<NSView>();
        setBackgroundColor(*m_circleView, m_normalColor);
        m_circleView->layer()->setOpacity(0.9f);
    }
    return m_circleView;
}

void QZPageControlCircleView::refreshSelection()
{
    auto layer = circleView()->layer();
    // Both colours are dereferenced here or on a later change of state, so neither may be null.
    CGColor targetColor = (m_isSelected ? m_selectedColor : m_normalColor)->CGColorValue();
    CATransform3D targetTransform {};
    if (m_isSelected) {
        NSSize size = frame().size;
        // Scaled about the origin corner, then moved back by half the growth: the dot grows about its centre.
        targetTransform = CATransform3DConcat(CATransform3DMakeScale(kSelectedScale, kSelectedScale, 1),
            CATransform3DMakeTranslation(kSelectedOffset * size.width, kSelectedOffset * size.height, 0));
    }

    auto colorAnimation = CABasicAnimation::animationWithKeyPath("backgroundColor");
    // The starting values are read before the layer gets its new ones below; otherwise the
    // animation would run from the target to itself.
    colorAnimation->setFromValue(colorValue(layer->backgroundColor()));
    colorAnimation->setToValue(colorValue(targetColor));
    auto transformAnimation = CABasicAnimation::animationWithKeyPath("transform");
    transformAnimation->setFromValue(transformValue(layer->transform()));
    transformAnimation->setToValue(transformValue(targetTransform));

    auto group = CAAnimationGroup::animationGroup();
    group->setDuration(kSelectDuration);
    group->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    group->setFillMode(kCAFillModeForwards);
    // The finished animation stays on the layer at its end values. The fixed key makes the next
    // call replace it instead of stacking another.
    group->setRemovedOnCompletion(false);
    group->setAnimations({ colorAnimation, transformAnimation });
    layer->addAnimation(group, "selectAnimation");

    // Sets the layer's own values to the target too, so the next call starts from this look.
    layer->setBackgroundColor(targetColor);
    layer->setTransform(targetTransform);
}

void QZPageControlCircleView::layout()
{
    QZControl::layout();
    auto& circle = circleView();
    circle->setFrame(bounds());
    // Half the height turns square bounds into a circle.
    circle->layer()->setCornerRadius(bounds().size.height / 2);
}
