/*
 * Records a path as a list of elements and derives its bounds and a drawable bezier path from that
 * list. The building calls append one element each, and addRect is composed of them. boundingBox
 * and bezierPath both walk the list with a switch over the element type, so a new type needs a
 * case in each.
 */
#include "CGPath.h"

#include "NSBezierPath.h"

std::shared_ptr<CGPath> CGPath::pathWithRect(const CGRect& rect)
{
    auto path = create();
    path->addRect(rect);
    return path;
}

void CGPath::moveTo(CGPoint point)
{
    m_elements.push_back({ CGPathElementType::moveToPoint, { point } });
    m_current = point;
}

void CGPath::addLineTo(CGPoint point)
{
    m_elements.push_back({ CGPathElementType::addLineToPoint, { point } });
    m_current = point;
}

void CGPath::addQuadCurveTo(CGPoint control, CGPoint end)
{
    m_elements.push_back({ CGPathElementType::addQuadCurveToPoint, { control, end } });
    m_current = end;
}

void CGPath::addCurveTo(CGPoint control1, CGPoint control2, CGPoint end)
{
    m_elements.push_back({ CGPathElementType::addCurveToPoint, { control1, control2, end } });
    m_current = end;
}

// Starts at the minimum corner, whatever the signs of the size, and runs along the minimum y edge
// first. Three lines are enough, as closing the subpath draws the fourth side.
void CGPath::addRect(const CGRect& rect)
{
    auto r = CGRectStandardize(rect);
    moveTo(r.origin);
    addLineTo({ CGRectGetMaxX(r), r.origin.y });
    addLineTo({ CGRectGetMaxX(r), CGRectGetMaxY(r) });
    addLineTo({ r.origin.x, CGRectGetMaxY(r) });
    closeSubpath();
}

void CGPath::closeSubpath() { m_elements.push_back({ CGPathElementType::closeSubpath, {} }); }

CGRect CGPath::boundingBox() const
{
    CGRect box = CGRectNull;
    // Each point joins as a zero-sized rectangle. The first replaces the null box, so the origin
    // is not drawn in by accident.
    auto include = [&](CGPoint point) { box = CGRectUnion(box, { point, { 0, 0 } }); };
    for (auto& element : m_elements) {
        switch (element.type) {
        case CGPathElementType::moveToPoint:
        case CGPathElementType::addLineToPoint:
            include(element.points[0]);
            break;
        // A quad curve fills two of the three slots; the third holds a default (0, 0) that must
        // stay out of the box.
        case CGPathElementType::addQuadCurveToPoint:
            include(element.points[0]);
            include(element.points[1]);
            break;
        case CGPathElementType::addCurveToPoint:
            for (auto& point : element.points)
                include(point);
            break;
        case CGPathElementType::closeSubpath:
            break;
        }
    }
    return box;
}

std::shared_ptr<NSBezierPath> CGPath::bezierPath() const
{
    auto path = NSBezierPath::bezierPath();
    // Elements do not store their start point, so it is tracked here for converting quad curves.
    CGPoint current {};
    for (auto& element : m_elements) {
        switch (element.type) {
        case CGPathElementType::moveToPoint:
            path->moveToPoint(element.points[0]);
            current = element.points[0];
            break;
        case CGPathElementType::addLineToPoint:
            path->lineToPoint(element.points[0]);
            current = element.points[0];
            break;
        case CGPathElementType::addQuadCurveToPoint: {
            // The cubic with the same shape: control points two thirds of the way towards the quad's control.
            auto control = element.points[0];
            auto end = element.points[1];
            // From (0, 0) with control (3, 3) to (6, 0), the controls become (2, 2) and (4, 2).
            // The 2.0 matters, as 2 / 3 in integers is 0.
            CGPoint c1 { current.x + 2.0 / 3 * (control.x - current.x), current.y + 2.0 / 3 * (control.y - current.y) };
            CGPoint c2 { end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y) };
            path->curveToPoint(end, c1, c2);
            current = end;
            break;
        }
        case CGPathElementType::addCurveToPoint:
            // The bezier path takes the end point first, while the element stores it last.
            path->curveToPoint(element.points[2], element.points[0], element.points[1]);
            current = element.points[2];
            break;
        case CGPathElementType::closeSubpath:
            path->closePath();
            break;
        }
    }
    return path;
}
