#pragma once

#include "CGPath.h"
#include "NSBezierPath.h"
#include "NSViewMaskCorner.h"

// A rectangle outline with continuous (smooth) corners: each corner eases into its two edges over
// 1.28195 radii, drawn as three cubic curves. "Top" is the edge at the smallest y; radii are not limited by
// the rectangle's size. Made by whoever needs the outline; main thread.
class NSViewCornerBezierPath : public NSBezierPath {
public:
    static constexpr CGFloat kCoefficient = 1.28195;

    NSViewCornerBezierPath() = default;
    NSViewCornerBezierPath(const CGRect& rect, const NSViewMaskCorner& radii);

    // The path as a new Core Graphics path, element by element.
    CGPathRef getCGPath() const;

private:
    CGFloat m_coeff { kCoefficient };
};
