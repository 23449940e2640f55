/*
 * Exercises the view hierarchy without simulated input: hit testing, coordinate conversion,
 * appearance inheritance, method hooks, autoresizing, layers and tag lookup. The tests build small
 * trees, change one thing and compare frames, counters or logs. Small subclasses flip the
 * coordinates, let hits through or record callbacks, and whether an override calls its base
 * matters, since hooks run from the base implementation.
 */
#include "AppKitTestFixture.h"
#include "CALayer.h"
#include "NSAppearance.h"
#include "NSView.h"
#include "NSWindow.h"

#include <gtest/gtest.h>

namespace {

// Puts the origin at the top left with y growing downwards, while a plain view has it at the
// bottom left.
class FlippedView : public NSView {
public:
    using NSView::NSView;
    bool isFlipped() const override { return true; }
};

// A view that lets clicks fall through to what lies below it.
class PassThroughView : public NSView {
public:
    using NSView::NSView;
    std::shared_ptr<NSView> hitTest(NSPoint point) override
    {
        auto hit = NSView::hitTest(point);
        // Drops a hit on the view itself but keeps a hit on one of its subviews, so controls
        // placed inside would still get clicks.
        return hit.get() == this ? nullptr : hit;
    }
};

class ViewTreeTest : public AppKitTestFixture { };

TEST_F(ViewTreeTest, HitTestingSkipsHiddenAndPassThroughViewsAndFollowsFlippedScrolledBounds)
{
    auto root = makeObject<NSView>(NSMakeRect(0, 0, 200, 200));
    auto below = makeObject<NSView>(NSMakeRect(10, 10, 100, 100));
    auto cover = makeObject<PassThroughView>(NSMakeRect(0, 0, 200, 200));
    auto hidden = makeObject<NSView>(NSMakeRect(10, 10, 50, 50));
    root->addSubview(below);
    root->addSubview(cover);
    root->addSubview(hidden);
    hidden->setHidden(true);
    EXPECT_EQ(root->hitTest({ 20, 20 }), below); // hidden on top, pass-through cover, then the view below
    // The point is inside the cover and the root alone; the cover passes, which leaves the root.
    EXPECT_EQ(root->hitTest({ 150, 150 }), root);
    EXPECT_EQ(root->hitTest({ 250, 10 }), nullptr);
    hidden->setHidden(false);
    // Shown again, the view added last wins, since later siblings lie on top.
    EXPECT_EQ(root->hitTest({ 20, 20 }), hidden);

    // A flipped container scrolled by 100: its child at y 120..140 shows at 20..40 from the top.
    auto scroller = makeObject<FlippedView>(NSMakeRect(0, 0, 100, 100));
    auto row = makeObject<NSView>(NSMakeRect(0, 120, 100, 20));
    scroller->addSubview(row);
    // Moves the visible part instead of the child: the child's frame stays at y 120.
    scroller->setBoundsOrigin({ 0, 100 });
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 100, 100), NSWindowStyleMaskBorderless);
    window->setContentView(scroller);
    // Window base coordinates run y-up: 20..40 from the top is y 60..80.
    EXPECT_EQ(window->hitTestWindowPoint({ 50, 70 }), row);
    // Window y 90 is 10 from the top, which gives 110, just above the row.
    EXPECT_EQ(window->hitTestWindowPoint({ 50, 90 }), scroller);
}

TEST_F(ViewTreeTest, ConvertsPointsBetweenFlippedUnflippedAndScrolledViews)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 400, 300), NSWindowStyleMaskBorderless);
    auto content = window->contentView();
    // In the unflipped content view it covers y 100 to 250, so its top left corner is (50, 250) in
    // the window.
    auto flipped = makeObject<FlippedView>(NSMakeRect(50, 100, 200, 150));
    auto inner = makeObject<NSView>(NSMakeRect(10, 20, 60, 40)); // unflipped inside flipped
    auto scrolled = makeObject<FlippedView>(NSMakeRect(100, 0, 100, 100));
    content->addSubview(flipped);
    flipped->addSubview(inner);
    flipped->addSubview(scrolled);
    scrolled->setBoundsOrigin({ 5, 30 });

    struct Case {
        const char* name;
        const NSView* from;
        NSPoint point;
        const NSView* to;
        NSPoint expected;
    };
    // A null view stands for the window. For the scrolled view, bounds point (5, 30) is its
    // visible corner, which its superview has at (100, 0); seen from the unflipped inner view that
    // is x 100 - 10 = 90 and y 60 - 0 = 60.
    const Case cases[] = {
        { "flipped top-left to window", flipped.get(), { 0, 0 }, nullptr, { 50, 250 } },
        { "flipped bottom-left to window", flipped.get(), { 0, 150 }, nullptr, { 50, 100 } },
        { "unflipped in flipped, its bottom-left", inner.get(), { 0, 0 }, flipped.get(), { 10, 60 } },
        { "unflipped in flipped to window", inner.get(), { 0, 40 }, nullptr, { 60, 230 } },
        { "scrolled origin to its superview", scrolled.get(), { 5, 30 }, flipped.get(), { 100, 0 } },
        { "scrolled to a sibling", scrolled.get(), { 5, 30 }, inner.get(), { 90, 60 } },
        { "window to flipped", nullptr, { 50, 250 }, flipped.get(), { 0, 0 } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no source view there is nothing to call the conversion on, so the target converts
        // from the window instead.
        NSPoint result
            = c.from ? c.from->convertPointToView(c.point, c.to) : c.to->convertPointFromView(c.point, nullptr);
        EXPECT_DOUBLE_EQ(result.x, c.expected.x);
        EXPECT_DOUBLE_EQ(result.y, c.expected.y);
    }
    // A rectangle keeps its size and lands with a standardised origin.
    EXPECT_EQ(inner->convertRectToView(NSMakeRect(0, 0, 60, 40), flipped.get()), NSMakeRect(10, 20, 60, 40));
}

class AppearanceRecorder : public NSView {
public:
    using NSView::NSView;
    void viewDidChangeEffectiveAppearance() override
    {
        ++changes;
        // The base call keeps the normal handling, including installed hooks, while the counter is
        // added in front.
        NSView::viewDidChangeEffectiveAppearance();
    }
    int changes { 0 };
};

TEST_F(ViewTreeTest, EffectiveAppearanceIsInheritedAndChangesAreAnnounced)
{
    auto dark = NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua);
    auto aqua = NSAppearance::appearanceNamed(NSAppearanceNameAqua);
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 100, 100), NSWindowStyleMaskTitled);
    auto parent = makeObject<AppearanceRecorder>();
    auto child = makeObject<AppearanceRecorder>();
    parent->addSubview(child);
    window->contentView()->addSubview(parent);
    EXPECT_EQ(child->effectiveAppearance(), NSAppearance::systemAppearance());
    // Joining the window is not a change in itself, because the appearance is the same before and
    // after.
    EXPECT_EQ(child->changes, 0);

    NSApp()->setAppearance(dark);
    EXPECT_EQ(child->effectiveAppearance(), dark);
    EXPECT_EQ(child->changes, 1);
    // The window is nearer to the view than the application, so its appearance wins.
    window->setAppearance(aqua);
    EXPECT_EQ(child->effectiveAppearance(), aqua);
    EXPECT_EQ(child->changes, 2);
    parent->setAppearance(dark); // the view's own appearance wins over the window's
    EXPECT_EQ(child->effectiveAppearance(), dark);
    EXPECT_EQ(child->changes, 3);
    window->setAppearance(dark); // overridden below the window: nothing changes for the child
    EXPECT_EQ(child->changes, 3);

    // Moving into a tree of another appearance counts as a change.
    auto other = makeObject<NSWindow>(NSMakeRect(0, 0, 100, 100), NSWindowStyleMaskTitled);
    other->setAppearance(aqua);
    // Takes the child from its dark parent straight into an aqua window. The move is announced
    // once, not once for leaving and again for arriving.
    other->contentView()->addSubview(child);
    EXPECT_EQ(child->effectiveAppearance(), aqua);
    EXPECT_EQ(child->changes, 4);
}

// Stands for a subclass that replaces layout completely, to show that a hook in the base
// implementation then does not run.
class NoBaseLayoutView : public NSView {
public:
    using NSView::NSView;
    void layout() override { ++layouts; } // does not call the base
    int layouts { 0 };
};

// The method hooks are process-wide and cannot be removed: this test installs each once and counts calls.
TEST_F(ViewTreeTest, InstalledMethodHooksRunAtTheEndOfTheBaseImplementations)
{
    // The hooks outlive the test, so they reach the local map through this static pointer, which
    // can be cleared, and not through a captured reference.
    static std::map<NSViewHookedMethod, std::vector<const NSView*>>* seen = nullptr;
    // Keeps the counting hooks from being added again if the test runs twice in one process, which
    // would double the counts.
    static bool installed = false;
    std::map<NSViewHookedMethod, std::vector<const NSView*>> calls;
    seen = &calls;
    if (!installed) {
        installed = true;
        for (auto method : { NSViewHookedMethod::viewDidChangeEffectiveAppearance, NSViewHookedMethod::setFrameSize,
                 NSViewHookedMethod::layout, NSViewHookedMethod::viewWillDraw })
            NSView::addMethodHook(method, [method](NSView& view) {
                // With no map set, the hook does nothing for views of later tests.
                if (seen)
                    (*seen)[method].push_back(&view);
            });
    }

    auto view = makeObject<NSView>(NSMakeRect(0, 0, 10, 10));
    auto stubborn = makeObject<NoBaseLayoutView>(NSMakeRect(0, 0, 10, 10));
    view->addSubview(stubborn);
    // The hook sees the new size: it runs after the base implementation.
    NSSize sizeSeenByHook {};
    NSView::addMethodHook(NSViewHookedMethod::setFrameSize, [&sizeSeenByHook, target = view.get()](NSView& each) {
        if (&each == target && seen)
            sizeSeenByHook = each.frame().size;
    });
    view->setFrameSize({ 30, 40 });
    EXPECT_EQ(sizeSeenByHook, NSMakeSize(30, 40));
    // Both views are marked, so that one layout pass has work to do in each.
    view->setNeedsLayout(true);
    stubborn->setNeedsLayout(true);
    view->layoutSubtreeIfNeeded();
    view->display();
    // The subview has no appearance of its own, so it inherits this change and is counted too.
    view->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));

    auto count = [&](NSViewHookedMethod method, const NSView* target) {
        // Indexing creates an empty list for a method that was not called, so the count is 0 and
        // the lookup does not fail.
        auto& list = calls[method];
        return std::count(list.begin(), list.end(), target);
    };
    // The hooks were in place before the view was made, so a count of 1 also shows that
    // construction with a frame is not counted.
    EXPECT_EQ(count(NSViewHookedMethod::setFrameSize, view.get()), 1);
    EXPECT_EQ(count(NSViewHookedMethod::layout, view.get()), 1);
    EXPECT_EQ(stubborn->layouts, 1);
    EXPECT_EQ(count(NSViewHookedMethod::layout, stubborn.get()), 0); // overridden without the base
    EXPECT_EQ(count(NSViewHookedMethod::viewWillDraw, stubborn.get()), 1);
    EXPECT_EQ(count(NSViewHookedMethod::viewDidChangeEffectiveAppearance, stubborn.get()), 1);
    // Must happen before the local map goes out of scope, because the hooks stay installed.
    seen = nullptr;
}

TEST_F(ViewTreeTest, AutoresizingSpreadsTheChangeOverFlexibleParts)
{
    auto super = makeObject<NSView>(NSMakeRect(0, 0, 100, 100));
    auto stretch = makeObject<NSView>(NSMakeRect(10, 10, 80, 80));
    stretch->setAutoresizingMask(NSViewWidthSizable | NSViewHeightSizable);
    auto pinnedRight = makeObject<NSView>(NSMakeRect(70, 0, 20, 20));
    pinnedRight->setAutoresizingMask(NSViewMinXMargin);
    super->addSubview(stretch);
    super->addSubview(pinnedRight);
    // Adds 50 points of width and 20 of height for the subviews to share out.
    super->setFrameSize({ 150, 120 });
    // Both sizes are flexible and the margins fixed, so the view takes it all: 80 + 50 = 130 and
    // 80 + 20 = 100.
    EXPECT_EQ(stretch->frame(), NSMakeRect(10, 10, 130, 100));
    // The left margin is the one flexible part and grows from 70 to 120. Size and distance to the
    // right edge stay the same.
    EXPECT_EQ(pinnedRight->frame(), NSMakeRect(120, 0, 20, 20));
}

TEST_F(ViewTreeTest, LayerFollowsTheViewAndHierarchyHooksFire)
{
    struct Recorder : NSView {
        std::vector<std::string> log;
        void viewWillMoveToWindow(const std::shared_ptr<NSWindow>& window) override
        {
            // A null window means the view is being taken out, which is how one callback serves
            // both directions.
            log.push_back(window ? "willMoveToWindow" : "willLeaveWindow");
        }
        // Asks the view itself, which shows that the window is already updated when this runs.
        void viewDidMoveToWindow() override { log.push_back(window() ? "didMoveToWindow" : "didLeaveWindow"); }
        void viewWillMoveToSuperview(const std::shared_ptr<NSView>& view) override
        {
            log.push_back(view ? "willMoveToSuperview" : "willLeaveSuperview");
        }
    };
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 100, 100), NSWindowStyleMaskBorderless);
    auto view = makeObject<Recorder>();
    // The layer is requested before the frame is set, so the check shows that it follows later
    // changes.
    view->setWantsLayer(true);
    view->setFrame(NSMakeRect(5, 6, 30, 40));
    EXPECT_EQ(view->layer()->frame(), NSMakeRect(5, 6, 30, 40));
    window->contentView()->addSubview(view);
    EXPECT_EQ(view->window(), window);
    view->removeFromSuperview();
    EXPECT_EQ(view->window(), nullptr);
    // The superview is announced before the window on the way in and on the way out, and the pair
    // of window calls encloses the actual change.
    EXPECT_EQ(view->log,
        (std::vector<std::string> { "willMoveToSuperview", "willMoveToWindow", "didMoveToWindow", "willLeaveSuperview",
            "willLeaveWindow", "didLeaveWindow" }));
}

TEST_F(ViewTreeTest, ViewWithTagSearchesDepthFirst)
{
    struct Tagged : NSView {
        explicit Tagged(NSInteger tag)
            : m_tag(tag)
        {
        }
        NSInteger tag() const override { return m_tag; }
        NSInteger m_tag;
    };
    auto root = makeObject<NSView>();
    auto a = makeObject<Tagged>(1);
    auto b = makeObject<Tagged>(7);
    auto c = makeObject<Tagged>(7);
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    // Two views carry tag 7. The nested one is found first because the first branch is searched to
    // its end before the next sibling; a search level by level would give the other one.
    EXPECT_EQ(root->viewWithTag(7), b);
    // A plain view has the tag -1, and the search begins with the receiver itself.
    EXPECT_EQ(root->viewWithTag(-1), root);
    EXPECT_EQ(root->viewWithTag(3), nullptr);
}

} // namespace
