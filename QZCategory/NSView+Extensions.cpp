/*
 * Adds conveniences to views: layer styling, bulk changes to subviews and tracking areas, a bitmap
 * snapshot, and lookups through the window. The border and corner setters, and the background
 * setter when given a colour, reach the layer through backingLayer, which turns layer backing on;
 * reading the background creates no layer. The window lookups answer null while the view is in no
 * window.
 */
#include "NSView+Extensions.h"

#include "CALayer.h"
#include "NSBitmapImageRep.h"
#include "NSColor.h"
#include "NSImage.h"
#include "NSTrackingArea.h"
#include "NSWindow.h"

namespace {

// Layer-backed, with the layer made now.
CALayer& backingLayer(NSView& view)
{
    // Has to come first: the dereference below relies on the layer existing.
    view.setWantsLayer(true);
    return *view.layer();
}

}

std::shared_ptr<NSColor> backgroundColor(const NSView& view)
{
    auto& layer = view.layer();
    if (!layer || !layer->backgroundColor())
        return nullptr;
    return NSColor::colorWithCGColor(*layer->backgroundColor());
}

void setBackgroundColor(NSView& view, const std::shared_ptr<NSColor>& color)
{
    if (color) {
        backingLayer(view).setBackgroundColor(color->CGColorValue());
        return;
    }
    // Without a colour, layer backing is switched off for the view as a whole, not just for its
    // background; a layer that is still there also has its colour cleared.
    view.setWantsLayer(false);
    if (auto& layer = view.layer())
        layer->setBackgroundColor(std::nullopt);
}

void removeAllSubviews(NSView& view)
{
    // A copy, because removeFromSuperview changes the view's own list during the loop.
    auto subviews = view.subviews();
    for (auto& subview : subviews)
        subview->removeFromSuperview();
}

void removeSubviews(NSView& view, NSObject::ClassTest ofClass)
{
    if (!ofClass)
        return;
    auto subviews = view.subviews();
    for (auto& subview : subviews) {
        if (ofClass(*subview))
            subview->removeFromSuperview();
    }
}

void addSubviews(NSView& view, const std::vector<std::shared_ptr<NSView>>& views)
{
    for (auto& subview : views)
        view.addSubview(subview);
}

std::shared_ptr<NSTrackingArea> addMouseTrackingArea(
    NSView& view, const NSRect& rect, const std::shared_ptr<NSResponder>& owner)
{
    auto area = makeObject<NSTrackingArea>(rect, NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways, owner);
    view.addTrackingArea(area);
    return area;
}

std::shared_ptr<NSTrackingArea> addMouseTracking(NSView& view)
{
    // Takes the bounds of this moment. The area's options do not make it follow the view, so a
    // later resize leaves the tracked rectangle as it was.
    return addMouseTrackingArea(view, view.bounds(), std::static_pointer_cast<NSResponder>(view.shared_from_this()));
}

void removeAllTrackingAreas(NSView& view)
{
    auto areas = view.trackingAreas();
    for (auto& area : areas)
        view.removeTrackingArea(area);
}

void setBorderColor(NSView& view, const std::shared_ptr<NSColor>& color)
{
    backingLayer(view).setBorderColor(color ? std::optional(color->CGColorValue()) : std::nullopt);
}

void setBorderWidth(NSView& view, CGFloat width) { backingLayer(view).setBorderWidth(width); }

void setBorder(NSView& view, const std::shared_ptr<NSColor>& color, CGFloat width)
{
    setBorderColor(view, color);
    setBorderWidth(view, width);
}

// Leaves the corner mask alone: after a call to the overload below with a single corner in its
// mask, this one changes the radius of that corner only.
void setCornerRadius(NSView& view, CGFloat radius)
{
    auto& layer = backingLayer(view);
    // Clips the layer's contents, sublayers included, to the rounded shape; without it they would
    // show past the corners.
    layer.setMasksToBounds(true);
    layer.setCornerRadius(radius);
}

void setCornerRadius(NSView& view, CGFloat radius, CACornerMask mask)
{
    auto& layer = backingLayer(view);
    layer.setMasksToBounds(true);
    layer.setMaskedCorners(mask);
    layer.setCornerRadius(radius);
}

void setBorder(NSView& view, const std::shared_ptr<NSColor>& color, CGFloat width, CGFloat cornerRadius)
{
    setBorder(view, color, width);
    setCornerRadius(view, cornerRadius);
}

std::shared_ptr<NSImage> thumbImage(NSView& view)
{
    NSRect bounds = view.bounds();
    // The representation is made to suit this view and rectangle, and the drawing below fills it;
    // none means there is no snapshot to return.
    auto rep = view.bitmapImageRepForCachingDisplayInRect(bounds);
    if (!rep)
        return nullptr;
    view.cacheDisplayInRect(bounds, *rep);
    // Sized in points, while the representation may hold more pixels on a high-resolution screen.
    auto image = makeObject<NSImage>(bounds.size);
    image->addRepresentation(rep);
    return image;
}

std::shared_ptr<NSViewController> vc(const NSView& view)
{
    auto window = view.window();
    return window ? window->contentViewController() : nullptr;
}

std::shared_ptr<NSWindowController> wc(const NSView& view)
{
    auto window = view.window();
    return window ? window->windowController() : nullptr;
}

std::shared_ptr<NSScreen> screen(const NSView& view)
{
    auto window = view.window();
    return window ? window->screen() : nullptr;
}
