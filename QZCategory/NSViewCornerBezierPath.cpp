/*
 * Draws a rectangle with continuous corners and copies the result into a Core Graphics path. The
 * constructor starts on the edge of smallest y and goes round by the top right, bottom right,
 * bottom left and top left corners, joining them with straight lines.
 */
#include "NSViewCornerBezierPath.h"

namespace {

struct Vector {
    CGFloat x;
    CGFloat y;
};

CGPoint move(CGPoint p, Vector a, Vector b, CGFloat along, CGFloat across, CGFloat r)
{
    return { p.x + (along * a.x + across * b.x) * r, p.y + (along * a.y + across * b.y) * r };
}

// One corner from its start S, travelling along a and turning onto b.
void corner(NSBezierPath& path, CGPoint start, Vector a, Vector b, CGFloat r, CGFloat k)
{
    CGPoint e1 = move(start, a, b, 0.77037, 0.13357, r);
    path.curveToPoint(e1, move(start, a, b, 0.44576, 0, r), move(start, a, b, 0.6074, 0.04641, r));
    CGPoint e2 = move(e1, a, b, 0.37801, 0.37801, r);
    path.curveToPoint(e2, move(e1, a, b, 0.16296, 0.08715, r), move(e1, a, b, 0.290086, k, r));
    // The three steps add up to 1.28195 r both along a and along b (0.77037 + 0.37801 + 0.13357),
    // so the corner ends just where the next edge begins. Changing one factor breaks that join.
    CGPoint e3 = move(e2, a, b, 0.13357, 0.77037, r);
    path.curveToPoint(e3, move(e2, a, b, 0.08715, 0.16296, r), move(e2, a, b, 0.13357, 0.32461, r));
}

}

NSViewCornerBezierPath::NSViewCornerBezierPath(const CGRect& rect, const NSViewMaskCorner& radii)
{
    CGFloat x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    CGFloat c = m_coeff;
    CGFloat tl = radii.topLeft, tr = radii.topRight, br = radii.bottomRight, bl = radii.bottomLeft;
    moveToPoint({ x + c * tl, y });
    lineToPoint({ w - c * tr, y });
    // A radius of zero puts all the curve points on the start, which leaves a sharp corner.
    corner(*this, { w - c * tr, y }, { 1, 0 }, { 0, 1 }, tr, 0.215);
    lineToPoint({ w, h - c * br });
    corner(*this, { w, h - c * br }, { 0, 1 }, { -1, 0 }, br, 0.21505);
    lineToPoint({ x + c * bl, h });
    corner(*this, { x + c * bl, h }, { -1, 0 }, { 0, -1 }, bl, 0.215);
    lineToPoint({ x, y + c * tl });
    corner(*this, { x, y + c * tl }, { 0, -1 }, { 1, 0 }, tl, 0.21505);
    closePath();
}

CGPathRef NSViewCornerBezierPath::getCGPath() const
{
    auto path = CGPath::create();
    for (int index = 0; index < elementCount(); ++index) {
        // Three points are the most an element needs: a curve yields its two control points and
        // then its end, whereas curveToPoint takes the end first.
        NSPoint points[3] {};
        switch (elementAtIndex(index, points)) {
        case NSBezierPathElement::moveTo:
            path->moveTo(points[0]);
            break;
        case NSBezierPathElement::lineTo:
            path->addLineTo(points[0]);
            break;
        case NSBezierPathElement::curveTo:
            path->addCurveTo(points[0], points[1], points[2]);
            break;
        case NSBezierPathElement::closePath:
            path->closeSubpath();
            break;
        }
    }
    return path;
}
