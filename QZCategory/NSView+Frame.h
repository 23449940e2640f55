#pragma once

#include "CGGeometry.h"
#include "NSView.h"

// Frame helpers for hand layout: single parts of the frame read and written, chainable setters that return
// the view, and placements relative to a sibling or to the superview. Each write reads the frame afresh and
// sends one setFrame with the parts it does not change kept; nothing is rounded or clamped. Main thread.
namespace ViewFrame {

CGFloat x(const NSView&);
CGFloat y(const NSView&);
CGFloat width(const NSView&);
CGFloat height(const NSView&);
CGSize size(const NSView&);
CGPoint origin(const NSView&);
CGPoint center(const NSView&);
CGFloat centerX(const NSView&);
CGFloat centerY(const NSView&);
CGFloat maxX(const NSView&);
CGFloat maxY(const NSView&);
// The middle of the view in its own coordinates: (w/2, h/2).
CGPoint boundsCenter(const NSView&);

void setX(NSView&, CGFloat);
void setY(NSView&, CGFloat);
void setWidth(NSView&, CGFloat);
void setHeight(NSView&, CGFloat);
void setSize(NSView&, CGSize);
void setOrigin(NSView&, CGPoint);
void setCenter(NSView&, CGPoint);
void setCenterX(NSView&, CGFloat);
void setCenterY(NSView&, CGFloat);
void setMaxX(NSView&, CGFloat);
void setMaxY(NSView&, CGFloat);

// Chainable setters.
NSView& x(NSView&, CGFloat);
NSView& y(NSView&, CGFloat);
NSView& width(NSView&, CGFloat);
NSView& height(NSView&, CGFloat);
NSView& origin(NSView&, CGPoint);
NSView& size(NSView&, CGSize);
NSView& center(NSView&, CGPoint);
NSView& centerX(NSView&, CGFloat);
NSView& centerY(NSView&, CGFloat);
NSView& maxX(NSView&, CGFloat);
NSView& maxY(NSView&, CGFloat);
NSView& frame(NSView&, CGRect);
NSView& offsetX(NSView&, CGFloat);
NSView& offsetY(NSView&, CGFloat);
NSView& offset(NSView&, CGFloat dx, CGFloat dy);

// Placements relative to another view, normally a sibling (its frame is used without conversion).
NSView& xEqualTo(NSView&, const NSView& other, CGFloat offset = 0);
NSView& yEqualTo(NSView&, const NSView& other, CGFloat offset = 0);
NSView& originEqualTo(NSView&, const NSView& other);
NSView& widthEqualTo(NSView&, const NSView& other);
NSView& heightEqualTo(NSView&, const NSView& other);
NSView& sizeEqualTo(NSView&, const NSView& other);
NSView& maxXEqualTo(NSView&, const NSView& other, CGFloat offset = 0);
NSView& maxYEqualTo(NSView&, const NSView& other, CGFloat offset = 0);
NSView& centerXEqualTo(NSView&, const NSView& other, CGFloat offset = 0);
NSView& centerYEqualTo(NSView&, const NSView& other, CGFloat offset = 0);
NSView& centerEqualTo(NSView&, const NSView& other);
// After and before in the direction of growing coordinates (below, in a flipped container).
NSView& xAfter(NSView&, const NSView& other, CGFloat spacing);
NSView& yAfter(NSView&, const NSView& other, CGFloat spacing);
NSView& xBefore(NSView&, const NSView& other, CGFloat spacing);
NSView& yBefore(NSView&, const NSView& other, CGFloat spacing);

// Placements in the superview; without a superview nothing changes.
NSView& alignMaxXToSuperview(NSView&, CGFloat margin = 0);
NSView& alignMaxYToSuperview(NSView&, CGFloat margin = 0);
NSView& centerInSuperview(NSView&);
NSView& centerXInSuperview(NSView&);
NSView& centerYInSuperview(NSView&);
// Frame = (left, top, W - left - right, H - top - bottom).
NSView& fillSuperview(NSView&, NSEdgeInsets insets = {});

}
