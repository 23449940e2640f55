#pragma once

#include "CGGeometry.h"
#include "NSObject.h"

#include <array>
#include <memory>
#include <vector>

typedef struct _cairo cairo_t;

enum class NSBezierPathElement { moveTo, lineTo, curveTo, closePath };
enum class NSWindingRule { nonZero, evenOdd };
enum class NSLineCapStyle { butt, round, square };
enum class NSLineJoinStyle { miter, round, bevel };

// A path of lines and cubic curves with its stroke settings, in user-space points. Filling, stroking and clipping
// act on the current graphics context (nothing happens without one). A reference type, used on one thread.
class NSBezierPath : public NSObject {
public:
    static std::shared_ptr<NSBezierPath> bezierPath();
    static std::shared_ptr<NSBezierPath> bezierPathWithRect(const NSRect&);
    static std::shared_ptr<NSBezierPath> bezierPathWithOvalInRect(const NSRect&);
    // Radii larger than half the rectangle's side are reduced to it.
    static std::shared_ptr<NSBezierPath> bezierPathWithRoundedRect(const NSRect&, CGFloat xRadius, CGFloat yRadius);

    // Fill or stroke a rectangle in the current context with its colours.
    static void fillRect(const NSRect&);
    static void strokeRect(const NSRect&);

    void moveToPoint(NSPoint);
    // Lines and curves without a current point start at (0, 0).
    void lineToPoint(NSPoint);
    void curveToPoint(NSPoint end, NSPoint controlPoint1, NSPoint controlPoint2);
    void closePath();
    void removeAllPoints();

    void appendBezierPath(const NSBezierPath&);
    void appendBezierPathWithRect(const NSRect&);
    void appendBezierPathWithOvalInRect(const NSRect&);
    void appendBezierPathWithRoundedRect(const NSRect&, CGFloat xRadius, CGFloat yRadius);
    // An arc around the centre, angles in degrees counterclockwise from the x axis; joined to the path by a line
    // from the current point, or started with a move when the path is empty.
    void appendBezierPathWithArcWithCenter(
        NSPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise = false);

    void transformUsingAffineTransform(const CGAffineTransform&);

    bool isEmpty() const { return m_elements.empty(); }
    int elementCount() const { return int(m_elements.size()); }
    // The element's kind; its points (one for move and line, three for a curve: control 1, control 2, end) are
    // copied into points when given. An index outside the path reads as a close.
    NSBezierPathElement elementAtIndex(int index, NSPoint* points = nullptr) const;
    // The last point reached; (0, 0) for an empty path.
    NSPoint currentPoint() const;

    // The smallest rectangle holding the path's outline (curves by their extent, not their control points);
    // NSZeroRect for an empty path.
    NSRect bounds() const;
    // The rectangle around every point including control points.
    NSRect controlPointBounds() const;
    // Whether the point is inside the filled area by the winding rule.
    bool containsPoint(NSPoint) const;

    CGFloat lineWidth() const { return m_lineWidth; }
    void setLineWidth(CGFloat width) { m_lineWidth = width; }
    NSWindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(NSWindingRule rule) { m_windingRule = rule; }
    NSLineCapStyle lineCapStyle() const { return m_lineCapStyle; }
    void setLineCapStyle(NSLineCapStyle style) { m_lineCapStyle = style; }
    NSLineJoinStyle lineJoinStyle() const { return m_lineJoinStyle; }
    void setLineJoinStyle(NSLineJoinStyle style) { m_lineJoinStyle = style; }

    void fill() const;
    void stroke() const;
    // Intersects the current context's clip with the filled area.
    void addClip() const;

    // Replaces cairo's current path with this one.
    void addToCairo(cairo_t*) const;

private:
    struct Element {
        NSBezierPathElement kind;
        std::array<NSPoint, 3> points;
    };
    void ensureStart();

    std::vector<Element> m_elements;
    NSPoint m_subpathStart;
    CGFloat m_lineWidth { 1 };
    NSWindingRule m_windingRule { NSWindingRule::nonZero };
    NSLineCapStyle m_lineCapStyle { NSLineCapStyle::butt };
    NSLineJoinStyle m_lineJoinStyle { NSLineJoinStyle::miter };
};

using NSBezierPathRef = std::shared_ptr<NSBezierPath>;
