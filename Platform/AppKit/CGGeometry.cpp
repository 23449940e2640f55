/*
 * Computes with rectangles and affine transforms and formats points, sizes and rectangles as text.
 * Rectangles may carry negative sizes, so the set operations and mappings work on standardized
 * edges instead of the raw fields. A null rectangle, marked by an infinite origin, is sorted out
 * before any such arithmetic, since differences of infinite edges are not numbers. Transforms are
 * composed by one multiplication, CGAffineTransformConcat, on which translating, scaling and
 * rotating build.
 */
#include "CGGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr CGFloat kInfinity = std::numeric_limits<CGFloat>::infinity();
// Half the largest finite value, so that the infinite rectangle's width, twice this, is still
// finite and its far edge, -kHuge + 2 * kHuge, comes out as kHuge. The finite origin also keeps
// that rectangle from counting as null.
constexpr CGFloat kHuge = std::numeric_limits<CGFloat>::max() / 2;

std::string number(CGFloat value)
{
    if (value == 0)
        return "0"; // also -0
    char buffer[64];
    // Without a format argument, to_chars writes the shortest digits that read back as the same
    // double, such as 0.5 or 10. It adds no terminating zero, so the end comes from result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

const CGRect CGRectNull { { kInfinity, kInfinity }, { 0, 0 } };
const CGRect CGRectInfinite { { -kHuge, -kHuge }, { 2 * kHuge, 2 * kHuge } };

// An origin x of 10 with width -10 becomes origin 0 with width 10; the covered area stays the
// same. A null rectangle comes back untouched.
CGRect CGRectStandardize(const CGRect& rect)
{
    if (CGRectIsNull(rect))
        return rect;
    CGRect result = rect;
    if (result.size.width < 0) {
        result.origin.x += result.size.width;
        result.size.width = -result.size.width;
    }
    if (result.size.height < 0) {
        result.origin.y += result.size.height;
        result.size.height = -result.size.height;
    }
    return result;
}

CGFloat CGRectGetMinX(const CGRect& rect) { return CGRectStandardize(rect).origin.x; }
CGFloat CGRectGetMinY(const CGRect& rect) { return CGRectStandardize(rect).origin.y; }
CGFloat CGRectGetWidth(const CGRect& rect) { return std::abs(rect.size.width); }
CGFloat CGRectGetHeight(const CGRect& rect) { return std::abs(rect.size.height); }
CGFloat CGRectGetMidX(const CGRect& rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect) / 2; }
CGFloat CGRectGetMidY(const CGRect& rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect) / 2; }
// The minimum edge plus the absolute width also holds for negative sizes: origin 10 and width -4
// give a minimum of 6 and a maximum of 10.
CGFloat CGRectGetMaxX(const CGRect& rect) { return CGRectGetMinX(rect) + CGRectGetWidth(rect); }
CGFloat CGRectGetMaxY(const CGRect& rect) { return CGRectGetMinY(rect) + CGRectGetHeight(rect); }

// One infinite origin coordinate is enough; the size is not looked at.
bool CGRectIsNull(const CGRect& rect) { return std::isinf(rect.origin.x) || std::isinf(rect.origin.y); }

bool CGRectIsInfinite(const CGRect& rect) { return rect == CGRectInfinite; }

// A negative width or height is not empty, as it stands for a positive one after standardizing. A
// NaN size counts as empty.
bool CGRectIsEmpty(const CGRect& rect)
{
    return CGRectIsNull(rect) || rect.size.width == 0 || rect.size.height == 0 || std::isnan(rect.size.width)
        || std::isnan(rect.size.height);
}

// Unlike operator==, this treats two spellings of one area as equal, such as x 10, width -10 and x
// 0, width 10. Null rectangles equal each other whatever their sizes.
bool CGRectEqualToRect(const CGRect& a, const CGRect& b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectIsNull(a) == CGRectIsNull(b);
    return CGRectStandardize(a) == CGRectStandardize(b);
}

bool CGRectContainsPoint(const CGRect& rect, CGPoint point)
{
    if (CGRectIsNull(rect))
        return false;
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border between two adjacent rectangles lies in just one of them.
    return point.x >= CGRectGetMinX(rect) && point.x < CGRectGetMaxX(rect) && point.y >= CGRectGetMinY(rect)
        && point.y < CGRectGetMaxY(rect);
}

bool CGRectContainsRect(const CGRect& outer, const CGRect& inner)
{
    if (CGRectIsNull(outer) || CGRectIsNull(inner))
        return false;
    // Here all edges are inclusive, so a rectangle contains itself.
    return CGRectGetMinX(inner) >= CGRectGetMinX(outer) && CGRectGetMaxX(inner) <= CGRectGetMaxX(outer)
        && CGRectGetMinY(inner) >= CGRectGetMinY(outer) && CGRectGetMaxY(inner) <= CGRectGetMaxY(outer);
}

bool CGRectIntersectsRect(const CGRect& a, const CGRect& b) { return !CGRectIsNull(CGRectIntersection(a, b)); }

CGRect CGRectIntersection(const CGRect& a, const CGRect& b)
{
    if (CGRectIsNull(a) || CGRectIsNull(b))
        return CGRectNull;
    CGFloat minX = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat maxX = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat minY = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat maxY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Rectangles that merely touch do not overlap: spans 0 to 10 and 10 to 20 give 10 for both
    // bounds. The negated comparison also turns a NaN bound into a null result.
    if (!(minX < maxX) || !(minY < maxY))
        return CGRectNull;
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

// A null rectangle adds nothing, so it can start an accumulation. One of zero size still counts
// and stretches the result to its position.
CGRect CGRectUnion(const CGRect& a, const CGRect& b)
{
    if (CGRectIsNull(a))
        return CGRectStandardize(b);
    if (CGRectIsNull(b))
        return CGRectStandardize(a);
    CGFloat minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGRect CGRectInset(const CGRect& rect, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(rect))
        return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    CGRect result = CGRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
    // Only a negative size gives null: a width of 10 inset by 5 leaves a valid rectangle of width
    // 0, inset by 6 it would be -2. Negative insets enlarge.
    if (result.size.width < 0 || result.size.height < 0)
        return CGRectNull;
    return result;
}

CGRect CGRectOffset(const CGRect& rect, CGFloat dx, CGFloat dy)
{
    if (CGRectIsNull(rect))
        return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

// Rounds the edges outwards instead of rounding the size: x 0.5 with width 1 spans 0.5 to 1.5 and
// becomes 0 to 2, so width 2.
CGRect CGRectIntegral(const CGRect& rect)
{
    if (CGRectIsNull(rect))
        return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    CGFloat minX = std::floor(r.origin.x);
    CGFloat minY = std::floor(r.origin.y);
    CGFloat maxX = std::ceil(r.origin.x + r.size.width);
    CGFloat maxY = std::ceil(r.origin.y + r.size.height);
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return { 1, 0, 0, 1, tx, ty }; }

CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return { sx, 0, 0, sy, 0, 0 }; }

// Positive angles turn the x axis towards the y axis: a quarter turn takes (1, 0) to about (0, 1),
// which is counterclockwise with y up.
CGAffineTransform CGAffineTransformMakeRotation(CGFloat radians)
{
    CGFloat cosine = std::cos(radians);
    CGFloat sine = std::sin(radians);
    return { cosine, sine, -sine, cosine, 0, 0 };
}

// The order matters. Moving by 10 and then scaling by 2 gives a tx of 20, so x = 1 goes to 22; the
// other way round tx stays 10 and x goes to 12.
CGAffineTransform CGAffineTransformConcat(const CGAffineTransform& t1, const CGAffineTransform& t2)
{
    return {
        t1.a * t2.a + t1.b * t2.c,
        t1.a * t2.b + t1.b * t2.d,
        t1.c * t2.a + t1.d * t2.c,
        t1.c * t2.b + t1.d * t2.d,
        t1.tx * t2.a + t1.ty * t2.c + t2.tx,
        t1.tx * t2.b + t1.ty * t2.d + t2.ty,
    };
}

CGAffineTransform CGAffineTransformTranslate(const CGAffineTransform& t, CGFloat tx, CGFloat ty)
{
    // The new step comes first in the product, so it is measured in t's own coordinates:
    // translating a scale of 2 by 10 moves the result by 20.
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}

CGAffineTransform CGAffineTransformScale(const CGAffineTransform& t, CGFloat sx, CGFloat sy)
{
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}

CGAffineTransform CGAffineTransformRotate(const CGAffineTransform& t, CGFloat radians)
{
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(radians), t);
}

CGAffineTransform CGAffineTransformInvert(const CGAffineTransform& t)
{
    CGFloat determinant = t.a * t.d - t.b * t.c;
    if (determinant == 0 || !std::isfinite(determinant))
        return t;
    CGAffineTransform inverse { t.d / determinant, -t.b / determinant, -t.c / determinant, t.a / determinant, 0, 0 };
    // The translation is undone through the inverted matrix, so that part must be ready first. For
    // scale 2 and tx 10, a is 0.5 and tx is -5: x = 3 maps to 16 and back to 3.
    inverse.tx = -(t.tx * inverse.a + t.ty * inverse.c);
    inverse.ty = -(t.tx * inverse.b + t.ty * inverse.d);
    return inverse;
}

bool CGAffineTransformIsIdentity(const CGAffineTransform& t) { return t == CGAffineTransformIdentity; }

CGPoint CGPointApplyAffineTransform(CGPoint p, const CGAffineTransform& t)
{
    return { t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty };
}

// A size has no position, so the translation is left out. The result can be negative, for instance
// under a mirroring scale.
CGSize CGSizeApplyAffineTransform(CGSize s, const CGAffineTransform& t)
{
    return { t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height };
}

CGRect CGRectApplyAffineTransform(const CGRect& rect, const CGAffineTransform& t)
{
    if (CGRectIsNull(rect))
        return CGRectNull;
    CGRect r = CGRectStandardize(rect);
    // All four corners are needed, since a rotation or shear can make any of them the outermost. A
    // quarter turn makes a 10 by 20 rectangle about 20 by 10.
    CGPoint corners[] = {
        CGPointApplyAffineTransform(r.origin, t),
        CGPointApplyAffineTransform({ r.origin.x + r.size.width, r.origin.y }, t),
        CGPointApplyAffineTransform({ r.origin.x, r.origin.y + r.size.height }, t),
        CGPointApplyAffineTransform({ r.origin.x + r.size.width, r.origin.y + r.size.height }, t),
    };
    CGFloat minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (auto& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}

std::string NSStringFromPoint(NSPoint point) { return "{" + number(point.x) + ", " + number(point.y) + "}"; }

std::string NSStringFromSize(NSSize size) { return "{" + number(size.width) + ", " + number(size.height) + "}"; }

std::string NSStringFromRect(const NSRect& rect)
{
    return "{" + NSStringFromPoint(rect.origin) + ", " + NSStringFromSize(rect.size) + "}";
}
