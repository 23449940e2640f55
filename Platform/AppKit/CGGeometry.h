#pragma once

#include <string>

// Plain geometry values of the drawing system: points, sizes, rectangles in a y-up coordinate space (a flipped
// context turns it y-down), edge insets and affine transforms. Value types; usable from any thread.

using CGFloat = double;

struct CGPoint {
    CGFloat x { 0 };
    CGFloat y { 0 };
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    CGFloat width { 0 };
    CGFloat height { 0 };
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    friend bool operator==(const CGRect&, const CGRect&) = default;
};

using NSPoint = CGPoint;
using NSSize = CGSize;
using NSRect = CGRect;

inline constexpr CGPoint CGPointZero {};
inline constexpr CGSize CGSizeZero {};
inline constexpr CGRect CGRectZero {};
// The platform's null rectangle: what an intersection of disjoint rectangles answers.
extern const CGRect CGRectNull;
// A rectangle that contains every other.
extern const CGRect CGRectInfinite;

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return { x, y }; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return { width, height }; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return { { x, y }, { width, height } };
}
inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height)
{
    return CGRectMake(x, y, width, height);
}
inline NSPoint NSMakePoint(CGFloat x, CGFloat y) { return { x, y }; }
inline NSSize NSMakeSize(CGFloat width, CGFloat height) { return { width, height }; }

// The same rectangle with a non-negative width and height (the origin moves to the minimum corner).
CGRect CGRectStandardize(const CGRect&);

CGFloat CGRectGetMinX(const CGRect&);
CGFloat CGRectGetMidX(const CGRect&);
CGFloat CGRectGetMaxX(const CGRect&);
CGFloat CGRectGetMinY(const CGRect&);
CGFloat CGRectGetMidY(const CGRect&);
CGFloat CGRectGetMaxY(const CGRect&);
CGFloat CGRectGetWidth(const CGRect&);
CGFloat CGRectGetHeight(const CGRect&);

bool CGRectIsNull(const CGRect&);
bool CGRectIsInfinite(const CGRect&);
// True for a null rectangle or one of zero width or height.
bool CGRectIsEmpty(const CGRect&);
bool CGRectEqualToRect(const CGRect&, const CGRect&);
bool CGRectContainsPoint(const CGRect&, CGPoint);
bool CGRectContainsRect(const CGRect& outer, const CGRect& inner);
bool CGRectIntersectsRect(const CGRect&, const CGRect&);
// CGRectNull when the rectangles do not overlap.
CGRect CGRectIntersection(const CGRect&, const CGRect&);
CGRect CGRectUnion(const CGRect&, const CGRect&);
// Shrinks by dx on the left and right and by dy at the bottom and top; CGRectNull when nothing is left.
CGRect CGRectInset(const CGRect&, CGFloat dx, CGFloat dy);
CGRect CGRectOffset(const CGRect&, CGFloat dx, CGFloat dy);
// The smallest rectangle with integral origin and size that contains the rectangle.
CGRect CGRectIntegral(const CGRect&);

struct NSEdgeInsets {
    CGFloat top { 0 };
    CGFloat left { 0 };
    CGFloat bottom { 0 };
    CGFloat right { 0 };
    friend bool operator==(const NSEdgeInsets&, const NSEdgeInsets&) = default;
};
inline NSEdgeInsets NSEdgeInsetsMake(CGFloat top, CGFloat left, CGFloat bottom, CGFloat right)
{
    return { top, left, bottom, right };
}
inline constexpr NSEdgeInsets NSEdgeInsetsZero {};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty.
struct CGAffineTransform {
    CGFloat a { 1 };
    CGFloat b { 0 };
    CGFloat c { 0 };
    CGFloat d { 1 };
    CGFloat tx { 0 };
    CGFloat ty { 0 };
    friend bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;
};

inline constexpr CGAffineTransform CGAffineTransformIdentity {};
CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformMakeRotation(CGFloat radians);
// t1 followed by t2.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2);
// The translation, scale or rotation applied before t.
CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, CGFloat tx, CGFloat ty);
CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, CGFloat sx, CGFloat sy);
CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, CGFloat radians);
// The inverse, or t unchanged when it cannot be inverted.
CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t);
bool CGAffineTransformIsIdentity(const CGAffineTransform&);
CGPoint CGPointApplyAffineTransform(CGPoint, const CGAffineTransform&);
CGSize CGSizeApplyAffineTransform(CGSize, const CGAffineTransform&);
// The bounding box of the transformed corners.
CGRect CGRectApplyAffineTransform(const CGRect&, const CGAffineTransform&);

// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}", numbers in their shortest form.
std::string NSStringFromPoint(NSPoint);
std::string NSStringFromSize(NSSize);
std::string NSStringFromRect(const NSRect&);
