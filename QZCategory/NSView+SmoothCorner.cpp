/*
 * Gives views a continuous-corner mask and a matching border. The setters record radii and layers
 * on the view and ask for layout; the geometry is built in update, which the hooks run after
 * NSView's own methods. Since the hooks reach every view, update returns early for views without a
 * layer, mask or radii.
 */
#include "NSView+SmoothCorner.h"

#include "CAShapeLayer.h"
#include "NSColor.h"
#include "NSViewCornerBezierPath.h"

namespace {

const char kRadiiKey = 0;
const char kMaskLayerKey = 0;
const char kBorderLayerKey = 0;
bool s_exchanged = false;

std::shared_ptr<CAShapeLayer> storedLayer(const NSView& view, const void* key)
{
    auto* layer = view.associated<std::shared_ptr<CAShapeLayer>>(key);
    return layer ? *layer : nullptr;
}

// Runs often and on all views, so it reuses the stored layers and replaces just their frames and
// paths.
void update(NSView& view)
{
    auto& layer = view.layer();
    auto mask = storedLayer(view, &kMaskLayerKey);
    auto* radii = smoothCornerRadii(view);
    if (!layer || !mask || !radii)
        return;
    // The frame comes before the outline, because the outline is built from the mask's own bounds.
    mask->setFrame(layer->bounds());
    NSViewCornerBezierPath outline(mask->bounds(), *radii);
    mask->setPath(outline.getCGPath());
    layer->setMask(mask);

    auto border = storedLayer(view, &kBorderLayerKey);
    if (!border)
        return;
    border->setFrame(layer->bounds());
    // A shape layer fills with black by default, which would cover the view's background.
    border->setFillColor(CGColor { 0, 0, 0, 0 });
    border->setPath(mask->path());
    // Index 0 puts the border beneath the other sublayers. A border already in this layer is left
    // in place.
    if (border->superlayer() != layer)
        layer->insertSublayer(border, 0);
}

// Runs the update after NSView's own setFrameSize, layout and viewWillDraw, for every view from now on.
void exchangeLayoutMethods()
{
    // One registration serves all views; the flag keeps later calls from hooking update again.
    if (s_exchanged)
        return;
    s_exchanged = true;
    NSView::addMethodHook(NSViewHookedMethod::setFrameSize, &update);
    NSView::addMethodHook(NSViewHookedMethod::layout, &update);
    NSView::addMethodHook(NSViewHookedMethod::viewWillDraw, &update);
}

}

void setSmoothCorner(NSView& view, CGFloat topLeft, CGFloat topRight, CGFloat bottomRight, CGFloat bottomLeft)
{
    if (topLeft > 0 || topRight > 0 || bottomRight > 0 || bottomLeft > 0) {
        exchangeLayoutMethods();
        view.setWantsLayer(true);
        view.setAssociatedValue(&kRadiiKey, NSViewMaskCorner { topLeft, topRight, bottomRight, bottomLeft });
        // An existing mask is kept, so new radii just reshape it at the next update.
        if (!storedLayer(view, &kMaskLayerKey))
            view.setAssociatedValue(&kMaskLayerKey, makeObject<CAShapeLayer>());
    } else {
        view.setAssociatedValue(&kRadiiKey, {});
        view.setAssociatedValue(&kMaskLayerKey, {});
        // The mask has to come off here, since update returns early once the radii are gone.
        if (auto& layer = view.layer())
            layer->setMask(nullptr);
    }
    view.setNeedsLayout(true);
}

void setSmoothCorner(NSView& view, CGFloat radius) { setSmoothCorner(view, radius, radius, radius, radius); }

void setSmoothCornerBorder(NSView& view, const std::shared_ptr<NSColor>& color, CGFloat width)
{
    if (width > 0) {
        exchangeLayoutMethods();
        view.setWantsLayer(true);
        auto border = storedLayer(view, &kBorderLayerKey);
        if (!border) {
            border = makeObject<CAShapeLayer>();
            view.setAssociatedValue(&kBorderLayerKey, border);
        }
        // A width of 3 gives a stroke of 6 centred on the outline, of which the inner 3 stay
        // visible.
        border->setLineWidth(width * 2);
        border->setStrokeColor(color ? std::optional(color->CGColorValue()) : std::nullopt);
    } else {
        // update does not take the layer out once the association is cleared, so it is removed
        // first.
        if (auto border = storedLayer(view, &kBorderLayerKey))
            border->removeFromSuperlayer();
        view.setAssociatedValue(&kBorderLayerKey, {});
    }
    view.setNeedsLayout(true);
}

const NSViewMaskCorner* smoothCornerRadii(const NSView& view) { return view.associated<NSViewMaskCorner>(&kRadiiKey); }

std::shared_ptr<CAShapeLayer> smoothCornerMaskLayer(const NSView& view) { return storedLayer(view, &kMaskLayerKey); }

std::shared_ptr<CAShapeLayer> smoothCornerBorderLayer(const NSView& view)
{
    return storedLayer(view, &kBorderLayerKey);
}
