/*
 * Draws a translucent backdrop in two passes: a blur of what is already in the current context,
 * then a fill whose colour comes from material, state and appearance. The setters store a value
 * and request a redraw, and the colour is worked out afresh at each draw.
 */
#include "NSVisualEffectView.h"

#include "GaussianBlur.h"

#include "NSAppearance.h"
#include "NSGraphicsContext.h"

NSVisualEffectView::NSVisualEffectView(const NSRect& frame)
    : NSView(frame)
{
}

void NSVisualEffectView::setMaterial(NSVisualEffectMaterial material)
{
    m_material = material;
    setNeedsDisplay(true);
}

void NSVisualEffectView::setBlendingMode(NSVisualEffectBlendingMode mode)
{
    m_blendingMode = mode;
    setNeedsDisplay(true);
}

void NSVisualEffectView::setState(NSVisualEffectState state)
{
    m_state = state;
    setNeedsDisplay(true);
}

CGColor NSVisualEffectView::tintColor() const
{
    // With no effective appearance the light variants are used.
    bool dark = effectiveAppearance() && effectiveAppearance()->isDark();
    // Only inactive raises the opacity; following the window's state gives the same 0.85 as
    // active. A dark sidebar that is inactive yields 0.20, 0.20, 0.22 at 0.95.
    CGFloat alpha = m_state == NSVisualEffectState::inactive ? 0.95 : 0.85;
    switch (m_material) {
    case NSVisualEffectMaterial::ultraDark:
    case NSVisualEffectMaterial::dark:
    case NSVisualEffectMaterial::hudWindow:
        return { 0.12, 0.12, 0.13, alpha };
    case NSVisualEffectMaterial::light:
    case NSVisualEffectMaterial::mediumLight:
        return { 0.93, 0.93, 0.94, alpha };
    case NSVisualEffectMaterial::sidebar:
    case NSVisualEffectMaterial::menu:
    case NSVisualEffectMaterial::popover:
        return dark ? CGColor { 0.20, 0.20, 0.22, alpha } : CGColor { 0.90, 0.90, 0.92, alpha };
    default:
        return dark ? CGColor { 0.16, 0.16, 0.17, alpha } : CGColor { 0.95, 0.95, 0.95, alpha };
    }
}

namespace {

constexpr double kBlurRadius = 20;

} // namespace

void NSVisualEffectView::drawRect(const NSRect&)
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    // What lies behind is blurred first, then tinted with the material.
    GaussianBlur::blurBehind(context->cairo(), bounds(), kBlurRadius);
    // Saving and restoring keeps the tint from remaining the fill colour for later drawing in this
    // context.
    context->saveGraphicsState();
    context->setFillColor(tintColor());
    context->fillRect(bounds());
    context->restoreGraphicsState();
}
