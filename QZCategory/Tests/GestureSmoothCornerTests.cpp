/*
 * Checks closures attached to gestures, the geometry of smooth corners, the layers that draw them,
 * and a transparent window. Gestures are driven by mouse events sent through a window, and a press
 * also needs the test clock to move forward. For corners, a setter records the wish and a later
 * layout pass builds the mask and the border, so the order of setter, layout and check matters in
 * those tests.
 */
#include "CAShapeLayer.h"
#include "InterfaceTestSupport.h"
#include "NSColor.h"
#include "NSGestureRecognizerDelegate.h"
#include "NSTitlebarButton.h"
#include "NSView+Gesture.h"
#include "NSView+SmoothCorner.h"
#include "NSViewCornerBezierPath.h"
#include "NSWindow+Extensions.h"

#include <gtest/gtest.h>

namespace {

class GesturesAndCorners : public InterfaceTest {
protected:
    // Presses at the first point, drags through the rest and releases at the last one. The list
    // must not be empty, since the first and last points are read without a check.
    void drag(UIDriver& driver, const NSView& view, std::vector<NSPoint> points)
    {
        driver.sendEvent(
            { .type = NSEventType::leftMouseDown, .locationInWindow = driver.pointInWindow(view, points[0]) });
        // Starts at 1 because the first point was used for the press. The last point is both
        // dragged to and released at, so the release adds no movement.
        for (size_t i = 1; i < points.size(); ++i)
            driver.sendEvent(
                { .type = NSEventType::leftMouseDragged, .locationInWindow = driver.pointInWindow(view, points[i]) });
        driver.sendEvent(
            { .type = NSEventType::leftMouseUp, .locationInWindow = driver.pointInWindow(view, points.back()) });
    }
};

// Allows for rounding in the path arithmetic, where exact equality could fail.
void expectRectNear(const CGRect& actual, const CGRect& expected)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Refuses to let a recognizer begin, which should keep its closure from running.
class Refusing : public NSGestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(NSGestureRecognizer&) override { return false; }
};

TEST_F(GesturesAndCorners, ClickGesturesCallTheLatestClosure)
{
    auto window = makeWindow();
    auto view = makeObject<QZFlipView>(CGRectMake(10, 10, 100, 50));
    window->contentView()->addSubview(view);
    std::vector<std::string> calls;
    auto first = addClickGesture(*view, [&](NSView& v, NSClickGestureRecognizer& r) {
        EXPECT_EQ(&v, view.get());
        EXPECT_EQ(r.view(), view);
        calls.push_back("first");
    });
    EXPECT_EQ(first->target(), view);
    EXPECT_EQ(first->action(), "clickHandler:");
    UIDriver driver(window);
    driver.click(*view);
    EXPECT_EQ(calls, (std::vector<std::string> { "first" }));

    // The view keeps one click closure, and the newer one replaces the older. Both recognizers
    // stay attached, so a single click fires each of them and records "second" twice.
    addClickGesture(*view, [&](NSView&, NSClickGestureRecognizer&) { calls.push_back("second"); });
    EXPECT_EQ(view->gestureRecognizers().size(), 2u);
    calls.clear();
    driver.click(*view);
    EXPECT_EQ(calls, (std::vector<std::string> { "second", "second" }));

    // A drag is no click.
    calls.clear();
    // The pointer moves 35 points between press and release, which is enough for both click
    // recognizers to fail.
    drag(driver, *view, { { 5, 5 }, { 40, 5 } });
    EXPECT_TRUE(calls.empty());
}

TEST_F(GesturesAndCorners, PanAndPressGestures)
{
    auto window = makeWindow();
    auto view = makeObject<QZFlipView>(CGRectMake(0, 0, 200, 100));
    window->contentView()->addSubview(view);
    std::vector<NSGestureRecognizerState> pans;
    NSPoint moved {};
    addPanGesture(*view, [&](NSView& v, NSPanGestureRecognizer& r) {
        pans.push_back(r.state());
        moved = r.translationInView(&v);
    });
    UIDriver driver(window);
    // The press alone reports nothing. The first drag begins the pan, the second changes it and
    // the release ends it.
    drag(driver, *view, { { 10, 10 }, { 20, 10 }, { 40, 30 } });
    EXPECT_EQ(pans,
        (std::vector {
            NSGestureRecognizerState::began, NSGestureRecognizerState::changed, NSGestureRecognizerState::ended }));
    // The translation is measured from the press and not from the previous event: (40 - 10, 30 -
    // 10) = (30, 20).
    EXPECT_EQ(moved, CGPointMake(30, 20));

    // This view covers the same area and is added later, so it lies on top and receives the
    // events.
    auto other = makeObject<QZFlipView>(CGRectMake(0, 0, 200, 100));
    window->contentView()->addSubview(other);
    std::vector<NSGestureRecognizerState> presses;
    auto press = addPressGesture(*other, [&](NSView&, NSPressGestureRecognizer& r) { presses.push_back(r.state()); });
    driver.sendEvent({ .type = NSEventType::leftMouseDown, .locationInWindow = driver.pointInWindow(*other) });
    // The press begins when the clock reaches the minimum duration, with no mouse event needed.
    // The release then only ends it.
    clock().advance(press->minimumPressDuration());
    driver.sendEvent({ .type = NSEventType::leftMouseUp, .locationInWindow = driver.pointInWindow(*other) });
    EXPECT_EQ(presses, (std::vector { NSGestureRecognizerState::began, NSGestureRecognizerState::ended }));
    // Released too early: nothing.
    driver.click(*other);
    // Moving the clock on after an early release shows that no pending timer still starts the
    // press.
    clock().advance(1);
    EXPECT_EQ(presses.size(), 2u);

    // A delegate that refuses keeps the closure from running.
    auto refusing = std::make_shared<Refusing>();
    int refused = 0;
    addClickGesture(
        *other, [&](NSView&, NSClickGestureRecognizer&) { ++refused; }, refusing);
    driver.click(*other);
    EXPECT_EQ(refused, 0);
}

TEST_F(GesturesAndCorners, CornerOutlineFollowsTheFigure)
{
    constexpr CGFloat c = NSViewCornerBezierPath::kCoefficient;
    // Round and square corners alternate: top left 0, top right 8, bottom right 0 and bottom left
    // 8.
    NSViewCornerBezierPath square(CGRectMake(0, 0, 100, 60), { 0, 8, 0, 8 });
    auto path = square.getCGPath();
    auto& elements = path->elements();
    // One move, then a line and three curves for each of four corners, then a close: 1 + 16 + 1 =
    // 18. The fixed indexes below rely on this layout, so the test stops if the count differs.
    ASSERT_EQ(elements.size(), 1u + 4 * (1 + 3) + 1);
    // Zero radii leave square corners: the outline starts at the corner point itself.
    EXPECT_EQ(elements[0].points[0], CGPointMake(0, 0));
    // The top edge stops c * 8 before the corner, because a smooth corner takes up more of the
    // edge than its radius.
    EXPECT_EQ(elements[1].points[0], CGPointMake(100 - c * 8, 0));
    // Each corner ends where the next edge begins.
    CGPoint topRightEnd = elements[4].points[2];
    EXPECT_NEAR(topRightEnd.x, 100, 1e-9);
    EXPECT_NEAR(topRightEnd.y, c * 8, 1e-4);
    // Elements 2 to 4 are the top right curves and 5 is the right edge, so 6 is the first curve of
    // the bottom right corner. With radius 0 it already ends at the corner point.
    EXPECT_EQ(elements[6].points[2], CGPointMake(100, 60)) << "the square bottom-right corner collapses";
    EXPECT_EQ(elements.back().type, CGPathElementType::closeSubpath);
    expectRectNear(path->boundingBox(), CGRectMake(0, 0, 100, 60));
}

TEST_F(GesturesAndCorners, SmoothCornersMaskAfterTheNextUpdate)
{
    auto view = makeObject<NSView>(CGRectMake(0, 0, 100, 40));
    setSmoothCorner(*view, 8);
    ASSERT_TRUE(view->layer());
    EXPECT_EQ(view->layer()->mask(), nullptr) << "not during the call";
    EXPECT_TRUE(view->needsLayout());
    // Runs the layout that the setter only requested, and this is where the mask gets installed.
    view->layoutSubtreeIfNeeded();
    auto mask = smoothCornerMaskLayer(*view);
    ASSERT_TRUE(mask);
    EXPECT_EQ(view->layer()->mask(), mask);
    expectRectNear(mask->path()->boundingBox(), CGRectMake(0, 0, 100, 40));

    // Resizing updates the mask at once, without a layout call, and keeps the same layer object.
    view->setFrameSize({ 50, 30 });
    EXPECT_EQ(mask->frame(), CGRectMake(0, 0, 50, 30));
    expectRectNear(mask->path()->boundingBox(), CGRectMake(0, 0, 50, 30));

    setSmoothCornerBorder(*view, NSColor::redColor(), 2);
    auto border = smoothCornerBorderLayer(*view);
    ASSERT_TRUE(border);
    // A stroke is centred on its path and the mask cuts off the outer half, so a visible width of
    // 2 needs a line width of 4.
    EXPECT_EQ(border->lineWidth(), 4);
    // The border layer joins the view's layer during layout, as the first sublayer, and shares the
    // outline of the mask.
    view->layout();
    EXPECT_EQ(view->layer()->sublayers().front(), border);
    EXPECT_EQ(border->path(), mask->path());
    // A width of 0 removes the border at once. The local variable keeps the layer alive so that
    // its missing superlayer can be checked.
    setSmoothCornerBorder(*view, NSColor::redColor(), 0);
    EXPECT_EQ(smoothCornerBorderLayer(*view), nullptr);
    EXPECT_EQ(border->superlayer(), nullptr);

    // A radius of 0 clears both the mask and the stored radii without waiting for layout.
    setSmoothCorner(*view, 0);
    EXPECT_EQ(view->layer()->mask(), nullptr);
    EXPECT_EQ(smoothCornerRadii(*view), nullptr);

    // A border without corners is never drawn.
    auto plain = makeObject<NSView>(CGRectMake(0, 0, 20, 20));
    setSmoothCornerBorder(*plain, NSColor::redColor(), 1);
    plain->layout();
    EXPECT_TRUE(plain->layer()->sublayers().empty());
}

TEST_F(GesturesAndCorners, TransparentWindow)
{
    auto window = transparentWindow();
    EXPECT_EQ(window->styleMask(), 0x8007u);
    EXPECT_TRUE(window->titlebarAppearsTransparent());
    // The buttons must exist and be hidden, so a missing button stops the test before it is
    // dereferenced.
    for (auto kind : { NSWindowButton::closeButton, NSWindowButton::miniaturizeButton, NSWindowButton::zoomButton }) {
        auto button = window->standardWindowButton(kind);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isHidden());
    }
    // A clear background shows what lies behind only if the window is also marked as not opaque,
    // so both are checked.
    EXPECT_EQ(window->backgroundColor()->CGColorValue().alpha, 0);
    EXPECT_FALSE(window->isOpaque());
    EXPECT_TRUE(window->isMovableByWindowBackground());
}

}
