/*
 * Reads and changes a view's frame for layout by hand. Setters for one part of the frame go
 * through write, while those for a centre, a far edge, an offset or another view first work out an
 * origin or size and then call them. The void set functions forward to the chainable overloads.
 * Placements by far edge or centre use the view's size at the moment of the call, so a chain has
 * to set the size before the position.
 */
#include "NSView+Frame.h"

namespace ViewFrame {

namespace {

    // The change gets a copy of the frame by reference, so parts it leaves alone go back as they
    // were read. setFrame is sent even when the value is the same as before.
    template <typename Change> NSView& write(NSView& view, Change change)
    {
        CGRect frame = view.frame();
        change(frame);
        view.setFrame(frame);
        return view;
    }

    CGFloat largestX(const CGRect& frame) { return frame.origin.x + frame.size.width; }

}

CGFloat x(const NSView& view) { return view.frame().origin.x; }
CGFloat y(const NSView& view) { return view.frame().origin.y; }
CGFloat width(const NSView& view) { return view.frame().size.width; }
CGFloat height(const NSView& view) { return view.frame().size.height; }
CGSize size(const NSView& view) { return view.frame().size; }
CGPoint origin(const NSView& view) { return view.frame().origin; }
CGPoint center(const NSView& view) { return { centerX(view), centerY(view) }; }
CGFloat centerX(const NSView& view) { return view.frame().origin.x + view.frame().size.width / 2; }
CGFloat centerY(const NSView& view) { return view.frame().origin.y + view.frame().size.height / 2; }
CGFloat maxX(const NSView& view) { return largestX(view.frame()); }
CGFloat maxY(const NSView& view) { return view.frame().origin.y + view.frame().size.height; }
// Half the frame's size, with the origin left out: a frame of (10, 20, 100, 40) gives (50, 20),
// while center gives (60, 40).
CGPoint boundsCenter(const NSView& view) { return { width(view) / 2, height(view) / 2 }; }

// The number of arguments picks the overload: with a value x writes, without one it reads.
void setX(NSView& view, CGFloat value) { x(view, value); }
void setY(NSView& view, CGFloat value) { y(view, value); }
void setWidth(NSView& view, CGFloat value) { width(view, value); }
void setHeight(NSView& view, CGFloat value) { height(view, value); }
void setSize(NSView& view, CGSize value) { size(view, value); }
void setOrigin(NSView& view, CGPoint value) { origin(view, value); }
void setCenter(NSView& view, CGPoint value) { center(view, value); }
void setCenterX(NSView& view, CGFloat value) { centerX(view, value); }
void setCenterY(NSView& view, CGFloat value) { centerY(view, value); }
void setMaxX(NSView& view, CGFloat value) { maxX(view, value); }
void setMaxY(NSView& view, CGFloat value) { maxY(view, value); }

NSView& x(NSView& view, CGFloat value)
{
    return write(view, [&](CGRect& frame) { frame.origin.x = value; });
}

NSView& y(NSView& view, CGFloat value)
{
    return write(view, [&](CGRect& frame) { frame.origin.y = value; });
}

NSView& width(NSView& view, CGFloat value)
{
    return write(view, [&](CGRect& frame) { frame.size.width = value; });
}

NSView& height(NSView& view, CGFloat value)
{
    return write(view, [&](CGRect& frame) { frame.size.height = value; });
}

NSView& origin(NSView& view, CGPoint value)
{
    return write(view, [&](CGRect& frame) { frame.origin = value; });
}

NSView& size(NSView& view, CGSize value)
{
    return write(view, [&](CGRect& frame) { frame.size = value; });
}

// Moves the view and keeps its size: a 100 by 40 view centred on (60, 40) gets the origin (10,
// 20).
NSView& center(NSView& view, CGPoint value)
{
    CGSize current = size(view);
    return origin(view, { value.x - current.width / 2, value.y - current.height / 2 });
}

// The other axis is passed back as its current centre, so the view moves along one axis.
NSView& centerX(NSView& view, CGFloat value) { return center(view, { value, centerY(view) }); }
NSView& centerY(NSView& view, CGFloat value) { return center(view, { centerX(view), value }); }
// Moves the far edge by shifting the origin, not by stretching: at width 100, a value of 250 gives
// x = 150.
NSView& maxX(NSView& view, CGFloat value) { return x(view, value - width(view)); }
NSView& maxY(NSView& view, CGFloat value) { return y(view, value - height(view)); }
NSView& frame(NSView& view, CGRect value)
{
    view.setFrame(value);
    return view;
}
// Relative to the present position, so repeated calls add up.
NSView& offsetX(NSView& view, CGFloat value) { return x(view, x(view) + value); }
NSView& offsetY(NSView& view, CGFloat value) { return y(view, y(view) + value); }
NSView& offset(NSView& view, CGFloat dx, CGFloat dy) { return origin(view, { x(view) + dx, y(view) + dy }); }

NSView& xEqualTo(NSView& view, const NSView& other, CGFloat offset) { return x(view, x(other) + offset); }
NSView& yEqualTo(NSView& view, const NSView& other, CGFloat offset) { return y(view, y(other) + offset); }
NSView& originEqualTo(NSView& view, const NSView& other) { return origin(view, origin(other)); }
NSView& widthEqualTo(NSView& view, const NSView& other) { return width(view, width(other)); }
NSView& heightEqualTo(NSView& view, const NSView& other) { return height(view, height(other)); }
NSView& sizeEqualTo(NSView& view, const NSView& other) { return size(view, size(other)); }
// The offset is added to the other view's far edge: with that edge at 200, an offset of -10 and a
// width of 50, x becomes 140 and the far edge 190.
NSView& maxXEqualTo(NSView& view, const NSView& other, CGFloat offset)
{
    return x(view, maxX(other) + offset - width(view));
}
NSView& maxYEqualTo(NSView& view, const NSView& other, CGFloat offset)
{
    return y(view, maxY(other) + offset - height(view));
}
NSView& centerXEqualTo(NSView& view, const NSView& other, CGFloat offset)
{
    return centerX(view, centerX(other) + offset);
}
NSView& centerYEqualTo(NSView& view, const NSView& other, CGFloat offset)
{
    return centerY(view, centerY(other) + offset);
}
NSView& centerEqualTo(NSView& view, const NSView& other) { return center(view, center(other)); }

NSView& xAfter(NSView& view, const NSView& other, CGFloat spacing) { return x(view, maxX(other) + spacing); }
NSView& yAfter(NSView& view, const NSView& other, CGFloat spacing) { return y(view, maxY(other) + spacing); }
// The view's own width is taken off too, so that its far edge ends the spacing short of the other
// view: 200 - 8 - 50 = 142.
NSView& xBefore(NSView& view, const NSView& other, CGFloat spacing)
{
    return x(view, x(other) - spacing - width(view));
}
NSView& yBefore(NSView& view, const NSView& other, CGFloat spacing)
{
    return y(view, y(other) - spacing - height(view));
}

// The margin counts inwards from the far edge: in a superview 300 wide, a width of 50 and a margin
// of 10 give x = 240.
NSView& alignMaxXToSuperview(NSView& view, CGFloat margin)
{
    auto superview = view.superview();
    return superview ? x(view, width(*superview) - margin - width(view)) : view;
}

NSView& alignMaxYToSuperview(NSView& view, CGFloat margin)
{
    auto superview = view.superview();
    return superview ? y(view, height(*superview) - margin - height(view)) : view;
}

// Sets both axes with one setFrame, where centring x and then y would send two.
NSView& centerInSuperview(NSView& view)
{
    auto superview = view.superview();
    if (!superview)
        return view;
    return origin(view, { width(*superview) / 2 - width(view) / 2, height(*superview) / 2 - height(view) / 2 });
}

NSView& centerXInSuperview(NSView& view)
{
    auto superview = view.superview();
    return superview ? centerX(view, width(*superview) * 0.5) : view;
}

NSView& centerYInSuperview(NSView& view)
{
    auto superview = view.superview();
    return superview ? centerY(view, height(*superview) * 0.5) : view;
}

// Insets larger than the superview leave a negative width or height, which is passed on as it is.
// With 10 on each side, a 400 by 300 superview gives (10, 10, 380, 280).
NSView& fillSuperview(NSView& view, NSEdgeInsets insets)
{
    auto superview = view.superview();
    if (!superview)
        return view;
    CGSize outer = size(*superview);
    return frame(view,
        CGRectMake(insets.left, insets.top, outer.width - insets.left - insets.right,
            outer.height - insets.top - insets.bottom));
}

}
