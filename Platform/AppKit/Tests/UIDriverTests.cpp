/*
 * Checks that simulated mouse and key input takes the same route as real events: through window
 * order, hit testing, tracking areas and local event monitors to a view. Recording views log what
 * reaches them, and the tests compare those logs with the driver's return values. The driver is
 * created once the window has its views, and a view has to become first responder, by a click or
 * by code, before typing reaches it.
 */
#include "AppKitTestFixture.h"
#include "NSTrackingArea.h"
#include "NSView.h"
#include "NSWindow.h"
#include "UIDriver.h"

#include <gtest/gtest.h>

namespace {

class UIDriverTest : public AppKitTestFixture { };

class Pad : public NSView {
public:
    using NSView::NSView;
    // Needed for typing: a click can then make the pad first responder, and key events go there.
    bool acceptsFirstResponder() const override { return true; }
    // The click count is part of the entry, so a double click can be told from two single ones.
    void mouseDown(const NSEventRef& event) override { log.push_back("down" + std::to_string(event->clickCount())); }
    void mouseUp(const NSEventRef&) override { log.push_back("up"); }
    void rightMouseDown(const NSEventRef&) override { log.push_back("right"); }
    void keyDown(const NSEventRef& event) override { typed += event->characters(); }
    void mouseEntered(const NSEventRef&) override { log.push_back("entered"); }
    void mouseExited(const NSEventRef&) override { log.push_back("exited"); }
    std::vector<std::string> log;
    std::string typed;
};

class Ignoring : public NSView {
public:
    using NSView::NSView;
    // Returns null for any point, so hit testing goes on to the views below, even though this view
    // covers them.
    std::shared_ptr<NSView> hitTest(NSPoint) override { return nullptr; }
};

TEST_F(UIDriverTest, ClicksGoThroughHitTestingToTheViewUnderThePointer)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 300, 200), NSWindowStyleMaskTitled);
    auto pad = makeObject<Pad>(NSMakeRect(10, 10, 100, 100));
    auto cover = makeObject<Ignoring>(NSMakeRect(0, 0, 300, 200));
    auto hiddenPad = makeObject<Pad>(NSMakeRect(150, 10, 100, 100));
    hiddenPad->setHidden(true);
    window->contentView()->addSubview(pad);
    // Added after the pad, so it lies above it and is tried first.
    window->contentView()->addSubview(cover);
    window->contentView()->addSubview(hiddenPad);
    window->makeKeyAndOrderFront();
    UIDriver driver(window);

    EXPECT_TRUE(driver.click(*pad)); // the mouse-ignoring cover lets it through
    EXPECT_TRUE(driver.doubleClick(*pad));
    EXPECT_TRUE(driver.rightClick(*pad));
    // The single click gives the first pair, the double click the next two pairs with counts 1 and
    // 2. The right click leaves one entry because the pad does not record the right button's
    // release.
    EXPECT_EQ(pad->log, (std::vector<std::string> { "down1", "up", "down1", "up", "down2", "up", "right" }));
    // The driver reports false when the click cannot reach the view it was aimed at.
    EXPECT_FALSE(driver.click(*hiddenPad));
    EXPECT_TRUE(hiddenPad->log.empty());

    // The click made the pad first responder: typing reaches it, Return included.
    driver.typeTextAndCommit("Hi 5");
    // The commit adds the carriage return that stands for the Return key.
    EXPECT_EQ(pad->typed, "Hi 5\r");
}

TEST_F(UIDriverTest, PointerMovesReachTrackingAreasAndMonitorsMaySwallowEvents)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 300, 200), NSWindowStyleMaskTitled);
    auto pad = makeObject<Pad>(NSMakeRect(10, 10, 100, 100));
    window->contentView()->addSubview(pad);
    // The pad owns the area, so enter and exit come to it. Tracking that is active at all times
    // matters because this test does not make the window key.
    pad->addTrackingArea(
        makeObject<NSTrackingArea>(pad->bounds(), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways, pad));
    UIDriver driver(window);
    driver.movePointerTo(*pad);
    driver.movePointerTo(*pad, NSPoint { 20, 20 }); // still inside: nothing new
    // The pad ends at 110 in both directions, so this point is outside and causes the exit.
    driver.movePointer({ 250, 150 });
    EXPECT_EQ(pad->log, (std::vector<std::string> { "entered", "exited" }));
    pad->setHidden(true);
    driver.movePointerTo(*pad);
    // Still the two earlier entries: a hidden view is not entered.
    EXPECT_EQ(pad->log.size(), 2u);
    pad->setHidden(false);
    pad->log.clear();

    int seen = 0;
    auto monitor = NSEvent::addLocalMonitorForEventsMatchingMask(NSEventMaskLeftMouseDown, [&](const NSEventRef&) {
        ++seen;
        // An empty event reference ends delivery, so the pad sees no press.
        return NSEventRef(); // swallow
    });
    driver.click(*pad);
    EXPECT_EQ(seen, 1);
    // Shown again under the pointer: entered; the release without its press goes to the view under the pointer.
    EXPECT_EQ(pad->log, (std::vector<std::string> { "entered", "up" }));
    // The monitor refers to a local counter, so it must be gone before the test returns.
    NSEvent::removeMonitor(monitor);

    // A monitor can hand on a changed event.
    monitor = NSEvent::addLocalMonitorForEventsMatchingMask(NSEventMaskKeyDown, [](const NSEventRef& event) {
        // Works on a copy with other characters. Two keys typed therefore arrive as "xx".
        return event->copyWith([](NSEvent::Options& options) { options.characters = "x"; });
    });
    // Set by hand, because the press that would have done it was swallowed above.
    window->makeFirstResponder(pad);
    driver.typeText("ab");
    EXPECT_EQ(pad->typed, "xx");
    NSEvent::removeMonitor(monitor);
    // Lower and upper case letters both have a code; a character without one gives an empty
    // optional.
    EXPECT_EQ(UIDriver::keyCodeForCharacter('p'), 35);
    EXPECT_EQ(UIDriver::keyCodeForCharacter('M'), 46);
    EXPECT_EQ(UIDriver::keyCodeForCharacter(U'é'), std::nullopt);
}

} // namespace

namespace {

TEST_F(UIDriverTest, APressLandsInTheTopmostWindowUnderThePointer)
{
    auto window = makeObject<NSWindow>(NSMakeRect(0, 0, 300, 200), NSWindowStyleMaskBorderless);
    auto pad = makeObject<Pad>(NSMakeRect(0, 0, 300, 200));
    window->contentView()->addSubview(pad);
    window->makeKeyAndOrderFront();
    // An overlay above the right half of the window, at a higher level, as a heads-up display is.
    auto overlay = makeObject<NSWindow>(NSMakeRect(150, 0, 150, 200), NSWindowStyleMaskBorderless);
    auto overlayPad = makeObject<Pad>(NSMakeRect(0, 0, 150, 200));
    overlay->contentView()->addSubview(overlayPad);
    // The level outranks the order within a level, so bringing the main window forward again below
    // does not lift it over the overlay.
    overlay->setLevel(NSModalPanelWindowLevel);
    overlay->orderFront();
    window->makeKeyAndOrderFront();
    UIDriver driver(window);

    struct Case {
        NSPoint point;
        bool reachesWindow;
    };
    // The overlay starts at x 150: 149 is still free and 200 is covered. The pad fills the
    // borderless window, so its points equal window points.
    const Case cases[] = { { { 50, 100 }, true }, { { 200, 100 }, false }, { { 149, 10 }, true } };
    for (auto& test : cases) {
        SCOPED_TRACE(test.point.x);
        pad->log.clear();
        overlayPad->log.clear();
        EXPECT_EQ(driver.click(*pad, test.point), test.reachesWindow);
        EXPECT_EQ(pad->log.empty(), !test.reachesWindow);
        // Checks both sides: a press kept from the pad must turn up in the overlay, not get lost.
        EXPECT_EQ(overlayPad->log.empty(), test.reachesWindow) << "the overlay swallows what lands on it";
    }

    // An overlay that ignores the mouse, or is hidden, takes nothing.
    overlay->setIgnoresMouseEvents(true);
    pad->log.clear();
    EXPECT_TRUE(driver.click(*pad, NSPoint { 200, 100 }));
    EXPECT_EQ(pad->log, (std::vector<std::string> { "down1", "up" }));
    // Takes mouse events again, so that the last click gets through because of orderOut alone.
    overlay->setIgnoresMouseEvents(false);
    overlay->orderOut();
    EXPECT_TRUE(driver.click(*pad, NSPoint { 200, 100 }));
}

} // namespace
