/*
 * Builds paths as a list of move, line, curve and close elements, answers geometry questions about
 * them and replays them into cairo to draw. The shape builders go through moveToPoint,
 * lineToPoint, curveToPoint and closePath, which keep two rules: a path that isn't empty begins
 * with a move, and a close is followed by a move. The start of the latest subpath is kept beside
 * the list, since drawing resumes there after a close. Filling, stroking, clipping and hit testing
 * share addToCairo, while the two bounds methods work from the elements alone.
 */
#include "NSBezierPath.h"

#include "NSGraphicsContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace {

// The control-point distance, as a fraction of the radius, that makes a cubic curve follow a quarter circle.
constexpr CGFloat kKappa = 0.5522847498307936;

bool finite(NSPoint point) { return std::isfinite(point.x) && std::isfinite(point.y); }

// A small context for geometry questions (extents, hit tests) that draw nothing.
cairo_t* scratchContext()
{
    // One per thread, so hit tests on different threads don't share cairo state. A single pixel is
    // enough because cairo_in_fill ignores the surface's size.
    struct Scratch {
        cairo_surface_t* surface { cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1) };
        cairo_t* cr { cairo_create(surface) };
        ~Scratch()
        {
            // The context holds its own reference to the surface, so the one taken at creation
            // must be released as well.
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    thread_local Scratch scratch;
    // The context is reused, so its matrix is reset on each call to keep path points and query
    // points in the same untransformed space.
    cairo_identity_matrix(scratch.cr);
    return scratch.cr;
}

cairo_fill_rule_t fillRule(NSWindingRule rule)
{
    return rule == NSWindingRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

} // namespace

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPath() { return std::make_shared<NSBezierPath>(); }

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPathWithRect(const NSRect& rect)
{
    auto path = bezierPath();
    path->appendBezierPathWithRect(rect);
    return path;
}

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPathWithOvalInRect(const NSRect& rect)
{
    auto path = bezierPath();
    path->appendBezierPathWithOvalInRect(rect);
    return path;
}

std::shared_ptr<NSBezierPath> NSBezierPath::bezierPathWithRoundedRect(
    const NSRect& rect, CGFloat xRadius, CGFloat yRadius)
{
    auto path = bezierPath();
    path->appendBezierPathWithRoundedRect(rect, xRadius, yRadius);
    return path;
}

void NSBezierPath::fillRect(const NSRect& rect) { bezierPathWithRect(rect)->fill(); }

// The temporary path has the default stroke settings, so the outline is 1 wide with miter joins
// and is centred on the rectangle's edge.
void NSBezierPath::strokeRect(const NSRect& rect) { bezierPathWithRect(rect)->stroke(); }

void NSBezierPath::moveToPoint(NSPoint point)
{
    m_elements.push_back({ NSBezierPathElement::moveTo, { point } });
    m_subpathStart = point;
}

// Makes sure a segment has a point to start from. After a close it stores an explicit move to the
// closed subpath's start: move (1, 1), line (5, 1), close, line (9, 9) records a second move to
// (1, 1) before the last line, so elementCount grows by two for that call.
void NSBezierPath::ensureStart()
{
    if (m_elements.empty())
        moveToPoint(CGPointZero);
    else if (m_elements.back().kind == NSBezierPathElement::closePath)
        moveToPoint(m_subpathStart);
}

void NSBezierPath::lineToPoint(NSPoint point)
{
    ensureStart();
    m_elements.push_back({ NSBezierPathElement::lineTo, { point } });
}

void NSBezierPath::curveToPoint(NSPoint end, NSPoint controlPoint1, NSPoint controlPoint2)
{
    ensureStart();
    m_elements.push_back({ NSBezierPathElement::curveTo, { controlPoint1, controlPoint2, end } });
}

void NSBezierPath::closePath()
{
    // Closing an empty path or closing twice adds nothing. The subpath start stays as it was,
    // because currentPoint and ensureStart read it after the close.
    if (m_elements.empty() || m_elements.back().kind == NSBezierPathElement::closePath)
        return;
    m_elements.push_back({ NSBezierPathElement::closePath, {} });
}

void NSBezierPath::removeAllPoints()
{
    m_elements.clear();
    m_subpathStart = CGPointZero;
}

void NSBezierPath::appendBezierPath(const NSBezierPath& other)
{
    if (&other == this) {
        // Inserting a vector's own range into itself is undefined, as growing it invalidates the
        // source iterators; hence the copy.
        auto copy = other.m_elements;
        m_elements.insert(m_elements.end(), copy.begin(), copy.end());
    } else
        m_elements.insert(m_elements.end(), other.m_elements.begin(), other.m_elements.end());
    // The subpath start follows the appended path's last move.
    for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
        if (it->kind == NSBezierPathElement::moveTo) {
            m_subpathStart = it->points[0];
            break;
        }
    }
}

void NSBezierPath::appendBezierPathWithRect(const NSRect& rect)
{
    CGRect r = CGRectStandardize(rect);
    // A null rectangle leaves the path untouched, while one with zero width or height still adds
    // its elements.
    if (CGRectIsNull(r))
        return;
    moveToPoint(r.origin);
    lineToPoint({ CGRectGetMaxX(r), CGRectGetMinY(r) });
    lineToPoint({ CGRectGetMaxX(r), CGRectGetMaxY(r) });
    lineToPoint({ CGRectGetMinX(r), CGRectGetMaxY(r) });
    closePath();
}

void NSBezierPath::appendBezierPathWithOvalInRect(const NSRect& rect)
{
    CGRect r = CGRectStandardize(rect);
    if (CGRectIsNull(r))
        return;
    CGFloat rx = r.size.width / 2, ry = r.size.height / 2;
    CGFloat cx = r.origin.x + rx, cy = r.origin.y + ry;
    // Offsets from the centre to the control points. With a radius of 10 they are about 5.52,
    // which puts the first control point at (cx + 10, cy + 5.52), straight along the tangent.
    CGFloat kx = rx * kKappa, ky = ry * kKappa;
    // Runs from the x axis towards larger y, the same direction as the rectangle builders. An oval
    // appended inside a rectangle therefore adds to the winding and stays filled under nonZero;
    // evenOdd turns it into a hole.
    moveToPoint({ cx + rx, cy });
    curveToPoint({ cx, cy + ry }, { cx + rx, cy + ky }, { cx + kx, cy + ry });
    curveToPoint({ cx - rx, cy }, { cx - kx, cy + ry }, { cx - rx, cy + ky });
    curveToPoint({ cx, cy - ry }, { cx - rx, cy - ky }, { cx - kx, cy - ry });
    curveToPoint({ cx + rx, cy }, { cx + kx, cy - ry }, { cx + rx, cy - ky });
    closePath();
}

void NSBezierPath::appendBezierPathWithRoundedRect(const NSRect& rect, CGFloat xRadius, CGFloat yRadius)
{
    CGRect r = CGRectStandardize(rect);
    if (CGRectIsNull(r))
        return;
    // NaN must be replaced first, because clamp would pass it through. Negative radii become 0 and
    // fall back to the plain rectangle; a radius of 8 on a side of 10 becomes 5, leaving straight
    // edges of zero length there.
    CGFloat rx = std::clamp(std::isnan(xRadius) ? 0 : xRadius, 0.0, r.size.width / 2);
    CGFloat ry = std::clamp(std::isnan(yRadius) ? 0 : yRadius, 0.0, r.size.height / 2);
    if (rx == 0 || ry == 0) {
        appendBezierPathWithRect(r);
        return;
    }
    CGFloat minX = CGRectGetMinX(r), maxX = CGRectGetMaxX(r), minY = CGRectGetMinY(r), maxY = CGRectGetMaxY(r);
    // Measured from the corner rather than from an arc's centre, hence 1 - kKappa: a radius of 10
    // places the control points about 4.48 from the corner.
    CGFloat kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
    moveToPoint({ minX + rx, minY });
    lineToPoint({ maxX - rx, minY });
    curveToPoint({ maxX, minY + ry }, { maxX - kx, minY }, { maxX, minY + ky });
    lineToPoint({ maxX, maxY - ry });
    curveToPoint({ maxX - rx, maxY }, { maxX, maxY - ky }, { maxX - kx, maxY });
    lineToPoint({ minX + rx, maxY });
    curveToPoint({ minX, maxY - ry }, { minX + kx, maxY }, { minX, maxY - ky });
    lineToPoint({ minX, minY + ry });
    curveToPoint({ minX + rx, minY }, { minX, minY + ky }, { minX + kx, minY });
    closePath();
}

void NSBezierPath::appendBezierPathWithArcWithCenter(
    NSPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise)
{
    if (!finite(center) || !std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return;
    radius = std::abs(radius);
    CGFloat sweep = endAngle - startAngle;
    // Brings the sweep to the requested direction. Counterclockwise from 350 to 10 gives -340,
    // which becomes 20; clockwise from 0 to 90 gives 90, which becomes -270. A sweep already in
    // the right direction is only cut to one full turn, so 0 to 720 draws 360.
    if (!clockwise && sweep < 0)
        sweep = std::fmod(sweep, 360) + 360;
    else if (clockwise && sweep > 0)
        sweep = std::fmod(sweep, 360) - 360;
    sweep = std::clamp(sweep, -360.0, 360.0);

    auto pointAt = [&](CGFloat radians) {
        return NSPoint { center.x + radius * std::cos(radians), center.y + radius * std::sin(radians) };
    };
    CGFloat start = startAngle * std::numbers::pi / 180;
    NSPoint first = pointAt(start);
    // After a close the arc begins its own subpath too. A line here would make ensureStart go back
    // to the old start and join it to the arc.
    if (m_elements.empty() || m_elements.back().kind == NSBezierPathElement::closePath)
        moveToPoint(first);
    else
        lineToPoint(first);

    // One curve covers at most a quarter turn, so 270 degrees takes three. The small subtraction
    // stops rounding just above a multiple of 90 from adding a curve, and a zero sweep still
    // yields one, of no length.
    int segments = std::max(1, int(std::ceil(std::abs(sweep) / 90 - 1e-9)));
    CGFloat step = sweep * std::numbers::pi / 180 / segments;
    // The control distance for an arc of angle step; for a quarter turn it equals kKappa times the
    // radius. It takes the sign of step, so clockwise arcs get their control points on the other
    // side without a separate case.
    CGFloat handle = 4.0 / 3.0 * std::tan(step / 4) * radius;
    for (int i = 0; i < segments; ++i) {
        CGFloat a0 = start + step * i;
        CGFloat a1 = a0 + step;
        NSPoint p0 = pointAt(a0);
        NSPoint p3 = pointAt(a1);
        // The control points lie on the tangents at both ends: forward from p0, backward from p3.
        // With centre (0, 0), radius 10 and a quarter turn from 0, c1 is about (10, 5.52) and c2
        // about (5.52, 10).
        NSPoint c1 { p0.x - handle * std::sin(a0), p0.y + handle * std::cos(a0) };
        NSPoint c2 { p3.x + handle * std::sin(a1), p3.y - handle * std::cos(a1) };
        curveToPoint(p3, c1, c2);
    }
}

void NSBezierPath::transformUsingAffineTransform(const CGAffineTransform& transform)
{
    // Transforming the control points is enough, since an affine map of a cubic curve is the curve
    // of the mapped points. The subpath start must move along with them, or a segment after a
    // close would begin at the old place.
    for (auto& element : m_elements) {
        for (auto& point : element.points)
            point = CGPointApplyAffineTransform(point, transform);
    }
    m_subpathStart = CGPointApplyAffineTransform(m_subpathStart, transform);
}

NSBezierPathElement NSBezierPath::elementAtIndex(int index, NSPoint* points) const
{
    // Returns before touching points, so the caller's buffer keeps its contents for a bad index,
    // as it does for a close. A curve writes three entries, so a buffer used for arbitrary
    // elements needs room for three.
    if (index < 0 || index >= int(m_elements.size()))
        return NSBezierPathElement::closePath;
    auto& element = m_elements[size_t(index)];
    if (points) {
        int count = element.kind == NSBezierPathElement::curveTo ? 3
            : element.kind == NSBezierPathElement::closePath     ? 0
                                                                 : 1;
        std::copy_n(element.points.begin(), count, points);
    }
    return element.kind;
}

NSPoint NSBezierPath::currentPoint() const
{
    if (m_elements.empty())
        return CGPointZero;
    auto& last = m_elements.back();
    switch (last.kind) {
    case NSBezierPathElement::moveTo:
    case NSBezierPathElement::lineTo:
        return last.points[0];
    case NSBezierPathElement::curveTo:
        return last.points[2];
    case NSBezierPathElement::closePath:
        break;
    }
    // A close returns the pen to where its subpath began.
    return m_subpathStart;
}

void NSBezierPath::addToCairo(cairo_t* cr) const
{
    cairo_new_path(cr);
    for (auto& element : m_elements) {
        switch (element.kind) {
        case NSBezierPathElement::moveTo:
            // Elements with NaN or infinite coordinates are left out. A curve is dropped whole if
            // one of its three points is bad, and the next segment continues from the last point
            // cairo received.
            if (finite(element.points[0]))
                cairo_move_to(cr, element.points[0].x, element.points[0].y);
            break;
        case NSBezierPathElement::lineTo:
            if (finite(element.points[0]))
                cairo_line_to(cr, element.points[0].x, element.points[0].y);
            break;
        case NSBezierPathElement::curveTo:
            if (finite(element.points[0]) && finite(element.points[1]) && finite(element.points[2])) {
                cairo_curve_to(cr, element.points[0].x, element.points[0].y, element.points[1].x, element.points[1].y,
                    element.points[2].x, element.points[2].y);
            }
            break;
        case NSBezierPathElement::closePath:
            cairo_close_path(cr);
            break;
        }
    }
}

NSRect NSBezierPath::bounds() const
{
    bool any = false;
    CGFloat minX = 0, minY = 0, maxX = 0, maxY = 0;
    auto include = [&](NSPoint p) {
        if (!finite(p))
            return;
        // The first finite point sets all four limits; starting from the zeros would wrongly pull
        // (0, 0) into the box. Without such a point the result stays a zero rectangle.
        if (!any) {
            minX = maxX = p.x;
            minY = maxY = p.y;
            any = true;
        }
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    };
    NSPoint current = CGPointZero;
    NSPoint start = CGPointZero;
    for (auto& element : m_elements) {
        switch (element.kind) {
        case NSBezierPathElement::moveTo:
            start = current = element.points[0];
            include(current);
            break;
        case NSBezierPathElement::lineTo:
            current = element.points[0];
            include(current);
            break;
        case NSBezierPathElement::curveTo: {
            NSPoint p0 = current, p1 = element.points[0], p2 = element.points[1], p3 = element.points[2];
            include(p3);
            // Interior extremes: where a coordinate's derivative is zero.
            auto extremes = [&](CGFloat q0, CGFloat q1, CGFloat q2, CGFloat q3, auto&& onRoot) {
                // Coefficients of the derivative a*t*t + b*t + c. For coordinates 0, 1, 1, 0 they
                // are 0, -6 and 3, so the linear case gives t = 0.5, where the curve reaches 0.75
                // although its control points reach 1.
                CGFloat a = 3 * (-q0 + 3 * q1 - 3 * q2 + q3);
                CGFloat b = 6 * (q0 - 2 * q1 + q2);
                CGFloat c = 3 * (q1 - q0);
                if (std::abs(a) < 1e-12) {
                    if (std::abs(b) > 1e-12)
                        onRoot(-c / b);
                    return;
                }
                CGFloat discriminant = b * b - 4 * a * c;
                if (discriminant < 0)
                    return;
                CGFloat root = std::sqrt(discriminant);
                onRoot((-b + root) / (2 * a));
                onRoot((-b - root) / (2 * a));
            };
            auto at = [&](CGFloat t) {
                CGFloat u = 1 - t;
                return NSPoint { u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                    u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y };
            };
            auto onRoot = [&](CGFloat t) {
                // Roots outside the open interval lie beyond the drawn piece, and the ends are
                // counted already. NaN roots fail this test as well.
                if (t > 0 && t < 1)
                    include(at(t));
            };
            extremes(p0.x, p1.x, p2.x, p3.x, onRoot);
            extremes(p0.y, p1.y, p2.y, p3.y, onRoot);
            current = p3;
            break;
        }
        case NSBezierPathElement::closePath:
            // Needs no include, as the subpath's start was counted at its move.
            current = start;
            break;
        }
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

NSRect NSBezierPath::controlPointBounds() const
{
    bool any = false;
    CGFloat minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (auto& element : m_elements) {
        int count = element.kind == NSBezierPathElement::curveTo ? 3
            : element.kind == NSBezierPathElement::closePath     ? 0
                                                                 : 1;
        for (int i = 0; i < count; ++i) {
            NSPoint p = element.points[size_t(i)];
            if (!finite(p))
                continue;
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool NSBezierPath::containsPoint(NSPoint point) const
{
    if (m_elements.empty() || !finite(point))
        return false;
    cairo_t* cr = scratchContext();
    addToCairo(cr);
    // The path's own winding rule decides, as in fill, and open subpaths count as closed. The line
    // width plays no part.
    cairo_set_fill_rule(cr, fillRule(m_windingRule));
    bool inside = cairo_in_fill(cr, point.x, point.y);
    cairo_new_path(cr);
    return inside;
}

void NSBezierPath::fill() const
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    cairo_t* cr = context->cairo();
    // Keeps the fill rule, and whatever graphics state applyFill changes, from leaking into later
    // drawing. cairo_fill then uses up the path.
    cairo_save(cr);
    addToCairo(cr);
    cairo_set_fill_rule(cr, fillRule(m_windingRule));
    context->applyFill();
    cairo_fill(cr);
    cairo_restore(cr);
}

void NSBezierPath::stroke() const
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    addToCairo(cr);
    CGFloat width = m_lineWidth;
    // Written as a negation so that NaN is caught along with zero and negative widths. Under a
    // scale of 2 the replacement is 0.5 units, one device pixel; it is measured with the matrix in
    // force at this moment.
    if (!(width > 0) || !std::isfinite(width)) {
        // The thinnest line the device can show: one pixel.
        double dx = 1, dy = 0;
        cairo_device_to_user_distance(cr, &dx, &dy);
        width = std::hypot(dx, dy);
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr,
        m_lineCapStyle == NSLineCapStyle::round        ? CAIRO_LINE_CAP_ROUND
            : m_lineCapStyle == NSLineCapStyle::square ? CAIRO_LINE_CAP_SQUARE
                                                       : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr,
        m_lineJoinStyle == NSLineJoinStyle::round       ? CAIRO_LINE_JOIN_ROUND
            : m_lineJoinStyle == NSLineJoinStyle::bevel ? CAIRO_LINE_JOIN_BEVEL
                                                        : CAIRO_LINE_JOIN_MITER);
    context->applyStroke();
    cairo_stroke(cr);
    cairo_restore(cr);
}

void NSBezierPath::addClip() const
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    cairo_t* cr = context->cairo();
    addToCairo(cr);
    cairo_set_fill_rule(cr, fillRule(m_windingRule));
    // There is no save and restore here, since a restore would undo the clip. It lasts until the
    // caller restores a state saved earlier, and further calls can only narrow it.
    cairo_clip(cr);
}
