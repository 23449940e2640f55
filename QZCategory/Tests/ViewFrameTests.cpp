/*
 * Checks frame arithmetic on plain views without a window. Setters move or resize a view while
 * leaving the other parts of its frame alone; the placement helpers compute from a sibling's frame
 * or the superview's size and return the same view, so that calls nest and the innermost runs
 * first. Expected frames are written out as numbers, and they depend on the order of the steps.
 */
#include "NSView+Frame.h"
#include "QZFlipView.h"

#include <gtest/gtest.h>

namespace {

using namespace ViewFrame;

std::shared_ptr<NSView> view(CGRect frame) { return makeObject<NSView>(frame); }

TEST(ViewFrame, PropertyWritesChangeOnlyTheirPart)
{
    // One view goes through all the steps, so each expected frame builds on the one before.
    auto v = view(CGRectMake(10, 20, 40, 30));
    // A maximum moves the origin and keeps the size: 100 - 40 = 60.
    setMaxX(*v, 100);
    EXPECT_EQ(v->frame(), CGRectMake(60, 20, 40, 30));
    setMaxY(*v, 100);
    EXPECT_EQ(v->frame(), CGRectMake(60, 70, 40, 30));
    setCenterX(*v, 0);
    EXPECT_EQ(v->frame(), CGRectMake(-20, 70, 40, 30));
    setCenterY(*v, 15);
    EXPECT_EQ(v->frame(), CGRectMake(-20, 0, 40, 30));
    setSize(*v, { 8, 6 });
    EXPECT_EQ(v->frame(), CGRectMake(-20, 0, 8, 6));
    setCenter(*v, { 4, 3 });
    EXPECT_EQ(origin(*v), CGPointMake(0, 0));
    // The bounds centre equals the frame centre here because the origin is 0, 0.
    EXPECT_EQ(boundsCenter(*v), CGPointMake(4, 3));
    EXPECT_EQ(center(*v), CGPointMake(4, 3));
    EXPECT_EQ(maxX(*v), 8);
    EXPECT_EQ(maxY(*v), 6);
}

TEST(ViewFrame, ChainsPlaceRelativeToASibling)
{
    auto icon = view(CGRectMake(10, 10, 24, 20));
    auto label = view(CGRectMake(0, 0, 50, 12));
    // Size, then x after the icon with a spacing, then the icon's centre y: one statement.
    centerYEqualTo(xAfter(size(*label, { 60, 14 }), *icon, 8), *icon);
    // x is 10 + 24 + 8 = 42. The icon's centre y is 20, and half the new height of 14 gives 20 - 7
    // = 13, so the size has to be set before centring.
    EXPECT_EQ(label->frame(), CGRectMake(42, 13, 60, 14));

    struct Case {
        const char* name;
        std::function<void(NSView&)> place;
        CGRect expected;
    };
    // Offsets are added to the matched edge or centre, while spacings push the view away from the
    // icon. For x before, 10 - 5 - 50 = -45; for maxX equal, 34 - 50 = -16.
    const Case cases[] = {
        { "y after", [&](NSView& v) { yAfter(v, *icon, 8); }, CGRectMake(0, 38, 50, 12) },
        { "x before", [&](NSView& v) { xBefore(v, *icon, 5); }, CGRectMake(-45, 0, 50, 12) },
        { "y before", [&](NSView& v) { yBefore(v, *icon, 5); }, CGRectMake(0, -7, 50, 12) },
        { "maxX equal", [&](NSView& v) { maxXEqualTo(v, *icon); }, CGRectMake(-16, 0, 50, 12) },
        { "maxY equal offset", [&](NSView& v) { maxYEqualTo(v, *icon, 2); }, CGRectMake(0, 20, 50, 12) },
        { "centre equal", [&](NSView& v) { centerEqualTo(v, *icon); }, CGRectMake(-3, 14, 50, 12) },
        { "centre x offset", [&](NSView& v) { centerXEqualTo(v, *icon, 1); }, CGRectMake(-2, 0, 50, 12) },
        { "size equal", [&](NSView& v) { sizeEqualTo(v, *icon); }, CGRectMake(0, 0, 24, 20) },
        { "x equal offset", [&](NSView& v) { xEqualTo(v, *icon, -4); }, CGRectMake(6, 0, 50, 12) },
        { "offset", [&](NSView& v) { offset(offsetX(v, 1), 2, 3); }, CGRectMake(3, 3, 50, 12) },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view for each case keeps one placement from shifting the next.
        auto v = view(CGRectMake(0, 0, 50, 12));
        c.place(*v);
        EXPECT_EQ(v->frame(), c.expected);
    }
}

TEST(ViewFrame, SuperviewPlacements)
{
    auto parent = makeObject<QZFlipView>(CGRectMake(0, 0, 300, 200));
    auto child = view(CGRectMake(5, 5, 15, 10));
    parent->addSubview(child);

    centerInSuperview(*child);
    EXPECT_EQ(child->frame(), CGRectMake(142.5, 95, 15, 10));
    // The margin counts inwards from the right edge: 300 - 10 - 15 = 275.
    alignMaxXToSuperview(*child, 10);
    alignMaxYToSuperview(*child);
    EXPECT_EQ(child->frame(), CGRectMake(275, 190, 15, 10));
    // In a flipped parent the top inset becomes y. The size is what the insets leave: 300 - 20 -
    // 40 = 240 and 200 - 10 - 30 = 160.
    fillSuperview(*child, { .top = 10, .left = 20, .bottom = 30, .right = 40 });
    EXPECT_EQ(child->frame(), CGRectMake(20, 10, 240, 160));

    auto narrow = view(CGRectMake(0, 0, 15, 4));
    auto box = view(CGRectMake(0, 0, 100, 50));
    box->addSubview(narrow);
    // Halves are kept without rounding: (100 - 15) / 2 = 42.5.
    EXPECT_EQ(x(centerXInSuperview(*narrow)), 42.5);
    EXPECT_EQ(y(centerYInSuperview(*narrow)), 23);

    // Without a superview nothing moves and the view still chains.
    auto lone = view(CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(&fillSuperview(centerInSuperview(alignMaxXToSuperview(*lone))), lone.get());
    EXPECT_EQ(lone->frame(), CGRectMake(1, 2, 3, 4));
}

}
