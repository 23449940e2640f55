/*
 * Draws small scenes into bitmap contexts and checks single pixels, from context state and bitmap
 * reuse to paths, gradients, images and text. Most drawing goes through draw(), which makes a
 * context current, runs a lambda and hands back the bitmap. Drawing coordinates start at the
 * bottom left unless the context is flipped, while colorAt() counts rows from the top, so an
 * unflipped shape at y = 0 shows up in the last rows.
 */
#include "NSAppearance.h"
#include "NSBezierPath.h"
#include "NSBitmapImageRep.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGradient.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSStringDrawing.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Runs the drawing in a fresh current context and returns its pixels.
std::shared_ptr<NSBitmapImageRep> draw(
    NSSize size, bool flipped, const std::function<void(NSGraphicsContext&)>& body, CGFloat scale = 1)
{
    auto context = NSGraphicsContext::bitmapContext({ .size = size, .scale = scale, .flipped = flipped });
    EXPECT_TRUE(context);
    // Calls such as NSRectFill take no context and draw into the current one, so the scope has to
    // outlive body().
    NSGraphicsContextScope scope(context);
    body(*context);
    return context->bitmapImageRep();
}

// Compares without tolerance, so a blended edge pixel fails; sample where opaque red covers the
// pixel fully.
bool isRed(const CGColor& color) { return color == CGColor { 1, 0, 0, 1 }; }

TEST(GraphicsContext, OriginIsBottomLeftUnlessFlipped)
{
    auto fillCorner = [](NSGraphicsContext&) {
        NSColor::redColor()->setFill();
        NSRectFill(NSMakeRect(0, 0, 5, 5));
    };
    // Unflipped, the square at y = 0 fills rows 5 to 9 of the 10, so row 7 is red and row 2 clear.
    // Flipped, it fills rows 0 to 4 and the results swap.
    auto unflipped = draw({ 10, 10 }, false, fillCorner);
    EXPECT_TRUE(isRed(unflipped->colorAt(2, 7)));
    EXPECT_EQ(unflipped->colorAt(2, 2).alpha, 0);
    auto flipped = draw({ 10, 10 }, true, fillCorner);
    EXPECT_TRUE(isRed(flipped->colorAt(2, 2)));
    EXPECT_EQ(flipped->colorAt(2, 7).alpha, 0);

    auto scaled = draw({ 10, 10 }, false, fillCorner, 2);
    // At 2 pixels a point the square covers columns 0 to 9 and rows 10 to 19, so column 9 is its
    // last red one.
    EXPECT_EQ(scaled->pixelsWide(), 20);
    EXPECT_TRUE(isRed(scaled->colorAt(9, 19)));
    EXPECT_EQ(scaled->colorAt(10, 19).alpha, 0);
}

TEST(GraphicsContext, StateStackRestoresClipTransformAndColour)
{
    auto rep = draw({ 10, 10 }, true, [](NSGraphicsContext& context) {
        NSColor::redColor()->setFill();
        context.saveGraphicsState();
        // Clipping comes before the translation, so the clip stays in the corner, while the fill
        // at x = -5 moves by 5 to start at x = 0.
        context.clipToRect(NSMakeRect(0, 0, 2, 2));
        context.translateBy(5, 0);
        NSColor::blueColor()->setFill();
        NSRectFill(NSMakeRect(-5, 0, 10, 10)); // clipped to the 2 × 2 corner
        context.restoreGraphicsState();
        context.restoreGraphicsState(); // unbalanced: ignored
        EXPECT_EQ(context.CTM(), CGAffineTransformIdentity);
        // No colour is set again: red at (9, 9) shows that the colour came back, the clip was
        // lifted and the shift undone, which would have put this square at x = 13, off the bitmap.
        NSRectFill(NSMakeRect(8, 8, 2, 2));
    });
    EXPECT_EQ(rep->colorAt(1, 1), (CGColor { 0, 0, 1, 1 }));
    EXPECT_EQ(rep->colorAt(3, 1).alpha, 0);
    EXPECT_TRUE(isRed(rep->colorAt(9, 9)));
    // An empty size, a zero scale and a size too large to allocate each give null.
    EXPECT_EQ(NSGraphicsContext::bitmapContext({ .size = { 0, 10 } }), nullptr);
    EXPECT_EQ(NSGraphicsContext::bitmapContext({ .size = { 10, 10 }, .scale = 0 }), nullptr);
    EXPECT_EQ(NSGraphicsContext::bitmapContext({ .size = { 1e9, 1e9 } }), nullptr);
}

// A finished drawing hands its pixels over without a copy; the next bitmap of that size may reuse them once
// nobody holds the first, and still starts transparent, while a bitmap still held keeps its own pixels.
TEST(GraphicsContext, TakenBitmapsKeepTheirPixelsAndFreshOnesStartClear)
{
    auto fill = [](const CGColor& colour) {
        auto context = NSGraphicsContext::bitmapContext({ .size = { 300, 300 } });
        NSGraphicsContextScope scope(context);
        context->setFillColor(colour);
        context->fillRect({ { 0, 0 }, { 300, 300 } });
        return context->takeBitmapImageRep();
    };
    auto red = fill({ 1, 0, 0, 1 });
    auto blue = fill({ 0, 0, 1, 1 });
    EXPECT_TRUE(isRed(red->colorAt(150, 150)));
    EXPECT_EQ(blue->colorAt(150, 150), (CGColor { 0, 0, 1, 1 }));
    // Letting go of both makes their storage reusable below, where leftover red or blue would show
    // at (150, 150), outside the small fill. Each round drops its own bitmap too, before the next
    // one starts.
    red = nullptr;
    blue = nullptr;
    for (int round = 0; round < 3; ++round) {
        auto context = NSGraphicsContext::bitmapContext({ .size = { 300, 300 } });
        NSGraphicsContextScope scope(context);
        context->setFillColor({ 0, 1, 0, 0.5 });
        context->fillRect({ { 0, 0 }, { 10, 10 } });
        auto rep = context->takeBitmapImageRep();
        ASSERT_TRUE(rep);
        EXPECT_EQ(rep->colorAt(150, 150).alpha, 0);
        // The fill lies in rows 290 to 299. Its alpha is stored in 8 bits: 0.5 × 255 = 127.5,
        // rounded to 128. Painting over an earlier round's half green would give more.
        EXPECT_EQ(rep->colorAt(5, 295).alpha, CGFloat(128) / 255);
        EXPECT_EQ(context->bitmapImageRep(), nullptr);
    }
}

TEST(BezierPath, GeometryOfShapes)
{
    auto oval = NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(10, 20, 40, 20));
    NSRect bounds = oval->bounds();
    EXPECT_NEAR(bounds.origin.x, 10, 1e-9);
    EXPECT_NEAR(bounds.origin.y, 20, 1e-9);
    EXPECT_NEAR(bounds.size.width, 40, 1e-9);
    EXPECT_NEAR(bounds.size.height, 20, 1e-9);
    EXPECT_TRUE(oval->containsPoint({ 30, 30 }));
    EXPECT_FALSE(oval->containsPoint({ 11, 21 })); // inside the rectangle, outside the oval
    EXPECT_EQ(oval->elementAtIndex(0), NSBezierPathElement::moveTo);
    NSPoint points[3];
    EXPECT_EQ(oval->elementAtIndex(1, points), NSBezierPathElement::curveTo);
    EXPECT_EQ(points[2], NSMakePoint(30, 40));
    // An index past the end reads as closePath.
    EXPECT_EQ(oval->elementAtIndex(99), NSBezierPathElement::closePath);

    // Radii larger than half a side shrink to it: a 10 × 10 square with radius 50 is a circle.
    auto rounded = NSBezierPath::bezierPathWithRoundedRect(NSMakeRect(0, 0, 10, 10), 50, 50);
    // The circle has radius 5 around (5, 5): (0.5, 0.5) is about 6.4 away, so outside, and (5,
    // 0.5) is 4.5 away, so inside.
    EXPECT_FALSE(rounded->containsPoint({ 0.5, 0.5 }));
    EXPECT_TRUE(rounded->containsPoint({ 5, 0.5 }));

    auto arc = NSBezierPath::bezierPath();
    arc->appendBezierPathWithArcWithCenter({ 0, 0 }, 10, 0, 90);
    EXPECT_EQ(arc->elementAtIndex(0, points), NSBezierPathElement::moveTo);
    EXPECT_NEAR(points[0].x, 10, 1e-9);
    EXPECT_NEAR(arc->currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(arc->currentPoint().y, 10, 1e-9);
    EXPECT_NEAR(arc->bounds().size.width, 10, 1e-9);
    EXPECT_GT(arc->controlPointBounds().size.width, 0);

    auto even = NSBezierPath::bezierPathWithRect(NSMakeRect(0, 0, 10, 10));
    even->appendBezierPathWithRect(NSMakeRect(2, 2, 6, 6));
    // Both rectangles run the same way around (5, 5), so its winding number is 2: inside under the
    // default non-zero rule, outside under evenOdd because 2 is even.
    EXPECT_TRUE(even->containsPoint({ 5, 5 }));
    even->setWindingRule(NSWindingRule::evenOdd);
    EXPECT_FALSE(even->containsPoint({ 5, 5 }));

    EXPECT_EQ(NSBezierPath::bezierPath()->bounds(), CGRectZero);
    auto bad = NSBezierPath::bezierPath();
    bad->moveToPoint({ NAN, 0 });
    bad->lineToPoint({ 1, INFINITY });
    EXPECT_FALSE(bad->containsPoint({ 0, 0 }));
}

TEST(BezierPath, FillStrokeAndClipDraw)
{
    auto rep = draw({ 20, 20 }, true, [](NSGraphicsContext&) {
        NSColor::redColor()->set();
        auto clip = NSBezierPath::bezierPathWithRect(NSMakeRect(0, 0, 20, 10));
        // The clip leaves rows 0 to 9 of a circle centred on (10, 10), so (10, 5) is painted and
        // (10, 15) is not.
        clip->addClip();
        NSBezierPath::bezierPathWithOvalInRect(NSMakeRect(0, 0, 20, 20))->fill();
    });
    EXPECT_TRUE(isRed(rep->colorAt(10, 5)));
    EXPECT_EQ(rep->colorAt(10, 15).alpha, 0); // clipped away
    EXPECT_EQ(rep->colorAt(1, 1).alpha, 0); // outside the oval

    auto stroked = draw({ 20, 20 }, true, [](NSGraphicsContext&) {
        NSColor::blueColor()->setStroke();
        auto line = NSBezierPath::bezierPath();
        line->moveToPoint({ 0, 10 });
        line->lineToPoint({ 20, 10 });
        // The width is split across the line: 4 around y = 10 covers rows 8 to 11, so row 9 is
        // solid and row 13 clear.
        line->setLineWidth(4);
        line->stroke();
    });
    EXPECT_EQ(stroked->colorAt(10, 9), (CGColor { 0, 0, 1, 1 }));
    EXPECT_EQ(stroked->colorAt(10, 13).alpha, 0);
}

TEST(Gradient, RunsAtTheAngle)
{
    auto gradient = NSGradient::create(NSColor::redColor(), NSColor::blueColor());
    ASSERT_TRUE(gradient);
    auto horizontal
        = draw({ 100, 10 }, false, [&](NSGraphicsContext&) { gradient->drawInRect(NSMakeRect(0, 0, 100, 10), 0); });
    // Pixel centres set the mix: column 1 sits at 1.5 of 100, about 0.985 red, and column 50 at
    // 50.5, just under half.
    EXPECT_GT(horizontal->colorAt(1, 5).red, 0.95);
    EXPECT_GT(horizontal->colorAt(98, 5).blue, 0.95);
    EXPECT_NEAR(horizontal->colorAt(50, 5).red, 0.5, 0.03);

    // 90 degrees runs upwards: the bottom row (last in the bitmap) is the start.
    auto vertical
        = draw({ 10, 100 }, false, [&](NSGraphicsContext&) { gradient->drawInRect(NSMakeRect(0, 0, 10, 100), 90); });
    EXPECT_GT(vertical->colorAt(5, 98).red, 0.95);
    EXPECT_GT(vertical->colorAt(5, 1).blue, 0.95);
    EXPECT_EQ(NSGradient::create(std::vector<std::shared_ptr<NSColor>> {}), nullptr);
}

TEST(Drawing, ImagesDrawUprightScaledAndFaded)
{
    auto rep = NSBitmapImageRep::create(2, 2);
    rep->setColor({ 1, 0, 0, 1 }, 0, 0); // top left
    rep->setColor({ 0, 0, 1, 1 }, 1, 0);
    rep->setColor({ 0, 1, 0, 1 }, 0, 1);
    rep->setColor({ 1, 1, 1, 1 }, 1, 1);
    NSImage image({ 2, 2 });
    image.addRepresentation(rep);

    // With respectFlipped the image is turned to stay upright in a flipped context; without it,
    // the image follows the flipped axis and red lands at the bottom.
    struct Case {
        const char* name;
        bool flipped;
        bool respectFlipped;
        bool redOnTop;
    } cases[] = {
        { "unflipped", false, true, true },
        { "flipped, respected", true, true, true },
        { "flipped, not respected", true, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = draw({ 20, 20 }, c.flipped, [&](NSGraphicsContext&) {
            image.drawInRect(NSMakeRect(0, 0, 20, 20), { .respectFlipped = c.respectFlipped });
        });
        // Each source pixel grows to a 10 × 10 block, so 2 and 17 lie well inside one. Blue is
        // looked for to the right of red, which rules out a mirrored image.
        EXPECT_EQ(isRed(out->colorAt(2, 2)), c.redOnTop);
        EXPECT_EQ(isRed(out->colorAt(2, 17)), !c.redOnTop);
        EXPECT_EQ(out->colorAt(17, c.redOnTop ? 2 : 17), (CGColor { 0, 0, 1, 1 }));
    }

    auto faded = draw(
        { 2, 2 }, false, [&](NSGraphicsContext&) { image.drawInRect(NSMakeRect(0, 0, 2, 2), { .fraction = 0.5 }); });
    EXPECT_NEAR(faded->colorAt(0, 0).alpha, 0.5, 0.01);

    // A part of the image: its lower right quarter (image coordinates start at the bottom left).
    auto part = draw({ 4, 4 }, false,
        [&](NSGraphicsContext&) { image.drawInRect(NSMakeRect(0, 0, 4, 4), { .fromRect = NSMakeRect(1, 0, 1, 1) }); });
    // If y = 0 of fromRect were counted from the top, this would be blue.
    EXPECT_EQ(part->colorAt(2, 2), (CGColor { 1, 1, 1, 1 }));
}

TEST(Drawing, TextIsUprightInBothOrientationsAndUsesTheAppearance)
{
    auto font = NSFont::boldSystemFontOfSize(30);
    for (bool flipped : { false, true }) {
        SCOPED_TRACE(flipped);
        auto rep = draw({ 40, 40 }, flipped, [&](NSGraphicsContext&) {
            // The dark appearance is current only until the lambda ends, so the text has to be
            // drawn inside it.
            NSAppearanceScope dark(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
            NSStringDrawInRect(
                "T", NSMakeRect(0, 0, 40, 40), { .font = font, .foregroundColor = NSColor::textColor() });
        });
        // Ink rows: the bar of the T (its top) carries more ink than its stem's foot.
        int top = -1, bottom = -1;
        auto inkInRow = [&](int y) {
            int count = 0;
            for (int x = 0; x < 40; ++x)
                count += rep->colorAt(x, y).alpha > 0.5;
            return count;
        };
        for (int y = 0; y < 40; ++y) {
            if (inkInRow(y)) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        }
        ASSERT_GE(top, 0);
        EXPECT_LT(top, 15); // the text starts at the top of the rectangle
        // Stepping one row in from each end avoids partly covered edge rows. An upside-down T
        // would have its bar at the bottom and fail.
        EXPECT_GT(inkInRow(top + 1), 2 * inkInRow(bottom - 1));
        // White: the label colour under the dark appearance.
        EXPECT_GT(rep->colorAt(20, top + 1).red, 0.9);
    }
}

} // namespace
