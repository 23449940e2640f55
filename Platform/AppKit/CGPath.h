#pragma once

#include "CGGeometry.h"
#include "NSObject.h"

#include <array>
#include <memory>
#include <vector>

class NSBezierPath;

enum class CGPathElementType { moveToPoint, addLineToPoint, addQuadCurveToPoint, addCurveToPoint, closeSubpath };

// A Core Graphics path (the mutable kind; shape layers keep one): moves, lines, curves and closes in the
// coordinates of whoever draws it. A reference type, used on one thread.
class CGPath : public NSObject {
public:
    struct Element {
        CGPathElementType type;
        // moveTo and lineTo: the point; quad curve: control, end; curve: control 1, control 2, end.
        std::array<CGPoint, 3> points {};
    };

    static std::shared_ptr<CGPath> create() { return makeObject<CGPath>(); }
    static std::shared_ptr<CGPath> pathWithRect(const CGRect&);

    void moveTo(CGPoint);
    void addLineTo(CGPoint);
    void addQuadCurveTo(CGPoint control, CGPoint end);
    void addCurveTo(CGPoint control1, CGPoint control2, CGPoint end);
    void addRect(const CGRect&);
    void closeSubpath();

    const std::vector<Element>& elements() const { return m_elements; }
    bool isEmpty() const { return m_elements.empty(); }
    // The smallest rectangle holding every point, control points included; CGRectNull for an empty path.
    CGRect boundingBox() const;
    // The same outline as a bezier path (for drawing).
    std::shared_ptr<NSBezierPath> bezierPath() const;

private:
    std::vector<Element> m_elements;
    CGPoint m_current {};
};

using CGPathRef = std::shared_ptr<CGPath>;
