/*
 * Checks rectangle, point and affine transform arithmetic against values that can be worked out by
 * hand. The tests share no state, so their order does not matter. Two of them loop over a local
 * table and add a scoped trace, so that a failure names its row. Rotation brings in rounding, so
 * transformed points are compared within 1e-9, while plain rectangle results are compared exactly.
 */
#include "CGGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

TEST(Geometry, EdgesOfNegativeSizesAreStandardised)
{
    // The width runs left from x = 10 to 6 and the height from y = 20 to 14, so the edges come out
    // in order and the middle is (6 + 10) / 2 = 8.
    CGRect rect = CGRectMake(10, 20, -4, -6);
    EXPECT_EQ(CGRectGetMinX(rect), 6);
    EXPECT_EQ(CGRectGetMaxX(rect), 10);
    EXPECT_EQ(CGRectGetMinY(rect), 14);
    EXPECT_EQ(CGRectGetMaxY(rect), 20);
    EXPECT_EQ(CGRectGetMidX(rect), 8);
    EXPECT_EQ(CGRectGetWidth(rect), 4);
    EXPECT_EQ(CGRectStandardize(rect), CGRectMake(6, 14, 4, 6));
    // Equality goes by the area covered, so the raw origin and size may differ.
    EXPECT_TRUE(CGRectEqualToRect(rect, CGRectMake(6, 14, 4, 6)));
}

TEST(Geometry, ContainsPointIncludesMinimumEdgeOnly)
{
    struct Case {
        CGPoint point;
        bool inside;
    } cases[] = {
        { { 0, 0 }, true },
        { { 9.999, 5 }, true },
        { { 10, 5 }, false },
        { { 5, 10 }, false },
        { { -0.001, 5 }, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(NSStringFromPoint(c.point));
        EXPECT_EQ(CGRectContainsPoint(CGRectMake(0, 0, 10, 10), c.point), c.inside);
    }
    EXPECT_FALSE(CGRectContainsPoint(CGRectNull, { 0, 0 }));
}

TEST(Geometry, IntersectionUnionInsetOffsetIntegral)
{
    // Touching rectangles share only the line x = 10 and give null, not a zero-width result.
    // Insetting a width of 10 by 6 on both sides would leave -2, which is null too. The integral
    // case spans x 0.5 to 1.7 and y -0.5 to 0.5, widened to 0 to 2 and -1 to 1.
    struct Case {
        const char* name;
        CGRect result;
        CGRect expected;
    } cases[] = {
        { "overlap", CGRectIntersection(CGRectMake(0, 0, 10, 10), CGRectMake(5, 5, 10, 10)), CGRectMake(5, 5, 5, 5) },
        { "disjoint", CGRectIntersection(CGRectMake(0, 0, 1, 1), CGRectMake(5, 5, 1, 1)), CGRectNull },
        { "touching", CGRectIntersection(CGRectMake(0, 0, 10, 10), CGRectMake(10, 0, 10, 10)), CGRectNull },
        { "union", CGRectUnion(CGRectMake(0, 0, 1, 1), CGRectMake(5, -5, 1, 1)), CGRectMake(0, -5, 6, 6) },
        { "union with null", CGRectUnion(CGRectNull, CGRectMake(1, 2, -3, 4)), CGRectMake(-2, 2, 3, 4) },
        { "inset", CGRectInset(CGRectMake(0, 0, 10, 20), 2, 3), CGRectMake(2, 3, 6, 14) },
        { "inset too far", CGRectInset(CGRectMake(0, 0, 10, 20), 6, 0), CGRectNull },
        { "negative inset", CGRectInset(CGRectMake(0, 0, 10, 10), -1, -1), CGRectMake(-1, -1, 12, 12) },
        { "offset", CGRectOffset(CGRectMake(1, 1, 2, 2), 3, -4), CGRectMake(4, -3, 2, 2) },
        { "integral", CGRectIntegral(CGRectMake(0.5, -0.5, 1.2, 1.0)), CGRectMake(0, -1, 2, 2) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (CGRectIsNull(c.expected))
            EXPECT_TRUE(CGRectIsNull(c.result)) << NSStringFromRect(c.result);
        else
            EXPECT_EQ(c.result, c.expected) << NSStringFromRect(c.result);
    }
}

TEST(Geometry, EmptinessAndNull)
{
    EXPECT_TRUE(CGRectIsEmpty(CGRectZero));
    EXPECT_TRUE(CGRectIsEmpty(CGRectMake(0, 0, 5, 0)));
    EXPECT_TRUE(CGRectIsEmpty(CGRectNull));
    // A negative size still covers an area, so only a zero extent or null counts as empty.
    EXPECT_FALSE(CGRectIsEmpty(CGRectMake(0, 0, -1, -1)));
    EXPECT_FALSE(CGRectIsNull(CGRectZero));
    EXPECT_FALSE(CGRectIntersectsRect(CGRectMake(0, 0, 1, 1), CGRectMake(1, 1, 1, 1)));
    EXPECT_TRUE(CGRectContainsRect(CGRectMake(0, 0, 10, 10), CGRectMake(0, 0, 10, 10)));
}

TEST(Geometry, AffineTransforms)
{
    auto near = [](CGPoint a, CGPoint b) { return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9; };
    CGAffineTransform rotate = CGAffineTransformMakeRotation(std::numbers::pi / 2);
    EXPECT_TRUE(near(CGPointApplyAffineTransform({ 1, 0 }, rotate), { 0, 1 }));

    // Translate, then scale: the scale applies to the point first.
    CGAffineTransform t = CGAffineTransformScale(CGAffineTransformMakeTranslation(10, 0), 2, 3);
    // (1, 1) scales to (2, 3) and then moves to (12, 3); the other order would give (22, 3).
    EXPECT_TRUE(near(CGPointApplyAffineTransform({ 1, 1 }, t), { 12, 3 }));
    EXPECT_TRUE(near(
        CGPointApplyAffineTransform(CGPointApplyAffineTransform({ 7, -2 }, t), CGAffineTransformInvert(t)), { 7, -2 }));

    // The first argument is applied first: (1, 1) becomes (2, 2), then (3, 3). The reverse would
    // give (4, 4).
    CGAffineTransform concat
        = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 2), CGAffineTransformMakeTranslation(1, 1));
    EXPECT_TRUE(near(CGPointApplyAffineTransform({ 1, 1 }, concat), { 3, 3 }));

    // The result is the bounding box of the turned corners, x from -1 to 0 and y from 0 to 2.
    CGRect rotated = CGRectApplyAffineTransform(CGRectMake(0, 0, 2, 1), rotate);
    EXPECT_NEAR(rotated.origin.x, -1, 1e-9);
    EXPECT_NEAR(rotated.size.width, 1, 1e-9);
    EXPECT_NEAR(rotated.size.height, 2, 1e-9);

    // A zero scale has no inverse, so the input comes back unchanged.
    CGAffineTransform singular = CGAffineTransformMakeScale(0, 1);
    EXPECT_EQ(CGAffineTransformInvert(singular), singular);
    EXPECT_TRUE(CGAffineTransformIsIdentity(CGAffineTransformIdentity));
}

TEST(Geometry, Text)
{
    EXPECT_EQ(NSStringFromRect(CGRectMake(0, -1.5, 10, 20)), "{{0, -1.5}, {10, 20}}");
    EXPECT_EQ(NSStringFromPoint({ 0.1, 3 }), "{0.1, 3}");
}

} // namespace
