#pragma once

#include "CALayer.h"
#include "NSView.h"

#include <memory>
#include <vector>

class NSColor;
class NSImage;
class NSScreen;
class NSTrackingArea;
class NSWindowController;

// View extensions: a layer-backed background colour, border and corner radius, subview and tracking-area
// housekeeping, a snapshot image, and short ways to the window's controllers and screen. Main thread.

// A new view of the class, made with its plain initialiser, layer-backed with the colour as its background.
template <typename View = NSView> std::shared_ptr<View> viewWithColor(const std::shared_ptr<NSColor>& color);

// The layer's background as a colour; none without a layer or background.
std::shared_ptr<NSColor> backgroundColor(const NSView&);
// A colour makes the view layer-backed with that background; none stops asking for a layer and clears the
// background of a layer still there.
void setBackgroundColor(NSView&, const std::shared_ptr<NSColor>&);

// Removes every subview (over a copy of the list).
void removeAllSubviews(NSView&);
// Removes the subviews the class test accepts (NSObject::isKindOf<T>); none removes nothing.
void removeSubviews(NSView&, NSObject::ClassTest ofClass);
// Adds the views in order (later ones on top).
void addSubviews(NSView&, const std::vector<std::shared_ptr<NSView>>& views);

// A tracking area for entering and leaving, always active, over the rectangle for the owner; added and returned.
std::shared_ptr<NSTrackingArea> addMouseTrackingArea(
    NSView&, const NSRect& rect, const std::shared_ptr<NSResponder>& owner);
// The same over the current bounds with the view as owner.
std::shared_ptr<NSTrackingArea> addMouseTracking(NSView&);
void removeAllTrackingAreas(NSView&);

void setBorderColor(NSView&, const std::shared_ptr<NSColor>&);
void setBorderWidth(NSView&, CGFloat);
void setBorder(NSView&, const std::shared_ptr<NSColor>& color, CGFloat width);
// Clips to the bounds with the radius; with a corner mask, only those corners round.
void setCornerRadius(NSView&, CGFloat radius);
void setCornerRadius(NSView&, CGFloat radius, CACornerMask mask);
void setBorder(NSView&, const std::shared_ptr<NSColor>& color, CGFloat width, CGFloat cornerRadius);

// The view's display over its bounds as an image of the bounds' size; none when no bitmap can be made.
std::shared_ptr<NSImage> thumbImage(NSView&);

// The window's content view controller, window controller and screen; none without a window.
std::shared_ptr<NSViewController> vc(const NSView&);
std::shared_ptr<NSWindowController> wc(const NSView&);
std::shared_ptr<NSScreen> screen(const NSView&);

template <typename View> std::shared_ptr<View> viewWithColor(const std::shared_ptr<NSColor>& color)
{
    auto view = makeObject<View>();
    setBackgroundColor(*view, color);
    return view;
}
