/*
 * Runs an application against a session and checks what a second connection, acting as another
 * process, can see of it and do to it. show() puts up a standard window, listed() and element()
 * read it back from the session, and clickAt() posts input from the other side. Changes and events
 * travel as queued work on the manual clock, so a test runs the clock until idle between an action
 * and its check. Window and view frames count up from the bottom left, while listed bounds,
 * element frames and event locations count down from the top left of a screen 900 points high.
 */
#include "Accessibility.h"
#include "CGEvent.h"
#include "CGWindowList.h"
#include "NSApplication.h"
#include "NSButton.h"
#include "NSEvent.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "NSPopUpButton.h"
#include "NSScrollView.h"
#include "NSStatusBar.h"
#include "NSStatusBarButton.h"
#include "NSStatusItem.h"
#include "NSTextField.h"
#include "NSView.h"
#include "NSWindow.h"
#include "ScriptedPresenter.h"
#include "SessionTestFixture.h"

#include <gtest/gtest.h>

namespace {

// An application that takes its session's events, with a window on screen, seen from another process.
class WindowServerLinkTest : public SessionTestFixture {
protected:
    // The base comes first because it supplies the session. The resets drop the application and
    // event state of an earlier test, so that run() attaches a fresh application to this session.
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        NSApp()->run(); // nothing to do on the manual clock: returns, listening to the session
        m_other = peer(7000);
    }
    // Undoes SetUp from the inside out. The window goes first and the clock runs once more, so
    // work it leaves behind finishes while application and session still exist.
    void TearDown() override
    {
        m_window.reset();
        clock().runUntilIdle();
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        SessionTestFixture::TearDown();
    }

    // A titled window at (100, 100) of the main screen (1440 x 900) with a check box, a label and a pop-up.
    NSWindow& show()
    {
        // The rectangle is the content's. The title bar adds 28 points on top, so the whole window
        // is 228 high.
        m_window = std::make_shared<NSWindow>(
            NSRect { { 100, 100 }, { 300, 200 } }, NSWindowStyleMaskTitled | NSWindowStyleMaskClosable);
        m_window->setTitle("Panel");
        // Has no target and no action, so a click shows only in the box's own state.
        m_box = NSButton::checkboxWithTitle("Remember", nullptr, std::nullopt);
        m_box->setFrame({ { 20, 150 }, { 120, 20 } });
        m_window->contentView()->addSubview(m_box);
        auto label = NSTextField::labelWithString("Size:");
        label->setFrame({ { 20, 100 }, { 60, 20 } });
        m_window->contentView()->addSubview(label);
        auto popUp = std::make_shared<NSPopUpButton>(NSRect { { 90, 100 }, { 120, 22 } });
        popUp->addItemsWithTitles({ "Small", "Large" });
        m_window->contentView()->addSubview(popUp);
        m_window->makeKeyAndOrderFront();
        // Lets the application report the window to the session, so it is listed by the time
        // show() returns.
        clock().runUntilIdle();
        return *m_window;
    }
    // Returns a copy of the first entry with this title, as the list itself lasts only for the
    // loop. Entries without a title are passed over.
    std::optional<Dictionary> listed(const std::string& name)
    {
        // Asks for every window, not just those on screen, so a title missing here has left the
        // session's list altogether.
        for (auto& entry : CGWindowListCopyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID)) {
            auto* title = entry.find(kCGWindowName);
            if (title && title->string() && *title->string() == name && entry.dictionary())
                return *entry.dictionary();
        }
        return std::nullopt;
    }
    // Call it only for a title that is listed, since the optional is dereferenced without a check.
    std::int64_t number(const std::string& name) { return listed(name)->at(kCGWindowNumber).toInt64().value_or(0); }
    // Looks only in the window titled "Panel". The elements are read before the clock runs, so
    // they are the last description sent; the request also prompts a new one, which arrives while
    // the clock runs. After a change made directly on a view, call this twice and use the second
    // result.
    std::optional<AXUIElement> element(const std::string& role, const std::string& label)
    {
        auto elements = AXUIElementsOfWindow(number("Panel"));
        clock().runUntilIdle();
        for (auto& element : elements.value_or(std::vector<AXUIElement> {}))
            if (element.role == role && element.label() == label)
                return element;
        return std::nullopt;
    }
    // A click of another process at the point (global coordinates, origin top left).
    void clickAt(CGPoint point)
    {
        // Down and up are both posted before the clock runs, and together they make one complete
        // click.
        for (auto type : { kCGEventLeftMouseDown, kCGEventLeftMouseUp }) {
            CGEvent event;
            event.type = type;
            event.location = point;
            event.clickState = 1;
            m_other->request("postEvent", { { "event", Value(event.sessionForm()) } });
        }
        clock().runUntilIdle();
    }

    std::shared_ptr<InProcessConnection> m_other;
    std::shared_ptr<NSWindow> m_window;
    // Kept beside the window so that tests can change the box directly and compare it with what
    // the session reports.
    std::shared_ptr<NSButton> m_box;
};

TEST_F(WindowServerLinkTest, AWindowOnScreenIsListedWithItsFrameTitleAndLevelUntilOrderedOut)
{
    auto& window = show();
    auto entry = listed("Panel");
    ASSERT_TRUE(entry);
    // 228 points high with the title bar; its top edge 900 - 328 from the top of the screen.
    EXPECT_EQ(entry->at(kCGWindowBounds),
        Value(Dictionary {
            { "X", Value(100.0) }, { "Y", Value(572.0) }, { "Width", Value(300.0) }, { "Height", Value(228.0) } }));
    EXPECT_EQ(entry->at(kCGWindowLayer).toInt64(), 0);

    window.setFrameOrigin({ 200, 0 });
    window.setTitle("Moved");
    window.setLevel(NSFloatingWindowLevel);
    // The session still knows the old title at this point, so the number must be looked up under
    // "Panel"; once the clock has run, only "Moved" finds the window.
    AXUIElementsOfWindow(number("Panel")); // a request for its elements: the application looks again
    clock().runUntilIdle();
    entry = listed("Moved");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->at(kCGWindowBounds).find("X")->toDouble(), 200.0);
    // The frame's bottom is now at 0 and its top at 228, so the top edge is 900 - 228 = 672 from
    // the top of the screen.
    EXPECT_EQ(entry->at(kCGWindowBounds).find("Y")->toDouble(), 672.0);
    EXPECT_EQ(entry->at(kCGWindowLayer).toInt64(), NSFloatingWindowLevel);

    // Ordering out and closing both take the window off the list, but an ordered-out window can
    // come back, as the next step shows.
    window.orderOut();
    clock().runUntilIdle();
    EXPECT_FALSE(listed("Moved"));
    window.makeKeyAndOrderFront();
    clock().runUntilIdle();
    EXPECT_TRUE(listed("Moved")) << "back on screen";
    window.close();
    clock().runUntilIdle();
    EXPECT_FALSE(listed("Moved"));
}

TEST_F(WindowServerLinkTest, ElementsDescribeTheControlsAndAClickThroughTheSessionReachesThem)
{
    show();
    auto box = element("AXCheckBox", "Remember");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->value, "0");
    EXPECT_TRUE(box->enabled);
    // The box's frame on screen: x 100 + 20; its top edge 900 - (100 + 150 + 20).
    EXPECT_EQ(box->frame, (CGRect { { 120, 630 }, { 120, 20 } }));
    auto label = element("AXStaticText", "Size:");
    ASSERT_TRUE(label);
    // A pop-up is labelled by its selected item, which is the first one added as nothing else was
    // chosen.
    auto popUp = element("AXPopUpButton", "Small");
    ASSERT_TRUE(popUp);
    EXPECT_EQ(popUp->items, (std::vector<std::string> { "Small", "Large" }));

    // The middle is (180, 640), already in the coordinates events use, so nothing has to be
    // converted.
    clickAt({ CGRectGetMidX(box->frame), CGRectGetMidY(box->frame) });
    EXPECT_EQ(m_box->state(), NSControlStateValueOn) << "the click went through the window to the box";
    // After a click through the session a single request shows the new value, unlike the direct
    // changes to the view below.
    EXPECT_EQ(element("AXCheckBox", "Remember")->value, "1");

    m_box->setEnabled(false);
    element("AXCheckBox", "Remember"); // asks the application to describe the window again
    EXPECT_FALSE(element("AXCheckBox", "Remember")->enabled);
    m_box->setHidden(true);
    // The result is dropped on purpose: it still describes the visible box, and the call serves to
    // prompt the description that the next line reads.
    element("AXCheckBox", "Remember");
    EXPECT_FALSE(element("AXCheckBox", "Remember")) << "a hidden view is no element";
}

// With y growing downwards, the scroll offset is 0 at the top of the list and 400 - 100 = 300 at
// its end.
class FlippedDocument : public NSView {
public:
    using NSView::NSView;
    bool isFlipped() const override { return true; }
};

TEST_F(WindowServerLinkTest, AScrollWheelEventThroughTheSessionScrollsTheScrollViewUnderThePointer)
{
    auto& window = show();
    m_box->removeFromSuperview();
    // A list 400 points high, 100 of which show, at (20, 80) in the window: on screen 120…320 across and
    // 620…720 down (the content's top edge at 572 + 28).
    auto scrollView = makeObject<NSScrollView>(NSRect { { 20, 80 }, { 200, 100 } });
    auto document = makeObject<FlippedDocument>(NSRect { { 0, 0 }, { 200, 400 } });
    scrollView->setDocumentView(document);
    window.contentView()->addSubview(scrollView);
    clock().runUntilIdle();
    // The origin of the clip view's bounds is the scroll position, so the checks below read it
    // there.
    auto clip = scrollView->contentView();

    // The cases share one scroll view and run in order, so expectedY is the position after all
    // steps so far, not the distance of one step.
    struct Case {
        const char* name;
        CGScrollEventUnit units;
        std::int32_t vertical;
        std::int32_t horizontal;
        CGPoint at;
        CGFloat expectedY;
    };
    // A line is 10 points: -3 lines move to 30, and 25 points more make 55. A hundred lines would
    // pass the end, so the position stops at 300. The point at x 350 lies right of the list's edge
    // at 320. The document is as wide as the list, so a horizontal wheel has nowhere to go.
    const Case cases[] = {
        { "three lines of a wheel down", kCGScrollEventUnitLine, -3, 0, { 150, 660 }, 30 },
        { "25 points of a trackpad down", kCGScrollEventUnitPixel, -25, 0, { 150, 660 }, 55 },
        { "past the end it stops there", kCGScrollEventUnitLine, -100, 0, { 150, 660 }, 300 },
        { "beside the list nothing scrolls", kCGScrollEventUnitLine, 10, 0, { 350, 660 }, 300 },
        { "a horizontal wheel leaves it", kCGScrollEventUnitLine, 0, 5, { 150, 660 }, 300 },
        { "back up to the top", kCGScrollEventUnitPixel, 1000, 0, { 150, 660 }, 0 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two wheels are declared so that the horizontal distance counts as well.
        auto event = CGEventCreateScrollWheelEvent(nullptr, c.units, 2, c.vertical, c.horizontal);
        // The view to scroll is picked by location, so it has to be set before the event is
        // posted.
        CGEventSetLocation(event, c.at);
        m_other->request("postEvent", { { "event", Value(event->sessionForm()) } });
        clock().runUntilIdle();
        EXPECT_EQ(clip->bounds().origin.y, c.expectedY);
        EXPECT_EQ(clip->bounds().origin.x, 0);
    }
}

TEST_F(WindowServerLinkTest, ScrollWheelFieldsInLinesAndPointsSurviveTheSessionForm)
{
    struct Case {
        CGScrollEventUnit units;
        std::uint32_t wheels;
        std::int32_t vertical, horizontal;
        std::int64_t lines1, lines2, points1, points2, continuous;
    };
    // Line events give points at 10 a line, so -3 becomes -30. Pixel events go the other way and
    // drop the remainder: 25 points make 2 lines and -7 make 0. Only pixel events are continuous.
    const Case cases[] = {
        { kCGScrollEventUnitLine, 2, -3, 2, -3, 2, -30, 20, 0 },
        { kCGScrollEventUnitPixel, 2, 25, -7, 2, 0, 25, -7, 1 },
        { kCGScrollEventUnitLine, 1, 4, 9, 4, 0, 40, 0, 0 }, // one wheel: the second stays still
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.vertical);
        auto made = CGEventCreateScrollWheelEvent(nullptr, c.units, c.wheels, c.vertical, c.horizontal);
        // Rebuilt from the session form, so every check below reads what survived the trip, not
        // the event first made.
        auto event = std::make_shared<CGEvent>(made->sessionForm());
        EXPECT_EQ(CGEventGetType(event), kCGEventScrollWheel);
        EXPECT_EQ(CGEventGetIntegerValueField(event, kCGScrollWheelEventDeltaAxis1), c.lines1);
        EXPECT_EQ(CGEventGetIntegerValueField(event, kCGScrollWheelEventDeltaAxis2), c.lines2);
        EXPECT_EQ(CGEventGetIntegerValueField(event, kCGScrollWheelEventPointDeltaAxis1), c.points1);
        EXPECT_EQ(CGEventGetIntegerValueField(event, kCGScrollWheelEventPointDeltaAxis2), c.points2);
        EXPECT_EQ(CGEventGetIntegerValueField(event, kCGScrollWheelEventIsContinuous), c.continuous);
        // What the application's event says: points when continuous, else lines.
        auto nsEvent = NSEvent::eventWithCGEvent(event);
        EXPECT_EQ(nsEvent->type(), NSEventType::scrollWheel);
        EXPECT_EQ(nsEvent->hasPreciseScrollingDeltas(), c.continuous == 1);
        EXPECT_EQ(nsEvent->scrollingDeltaY(), CGFloat(c.continuous ? c.points1 : c.lines1));
        EXPECT_EQ(nsEvent->scrollingDeltaX(), CGFloat(c.continuous ? c.points2 : c.lines2));
    }
    // A tap may change the distances.
    auto event = CGEventCreateScrollWheelEvent(nullptr, kCGScrollEventUnitLine, 1, 1);
    // The event was made with a distance of 1. The new line value must survive the copy and be the
    // one the application reads, since a line event is not continuous.
    CGEventSetIntegerValueField(event, kCGScrollWheelEventDeltaAxis1, -6);
    EXPECT_EQ(NSEvent::eventWithCGEvent(CGEventCreateCopy(event))->scrollingDeltaY(), -6);
}

TEST_F(WindowServerLinkTest, AClickOnNoWindowOrOnAnotherProcessesWindowIsNotTaken)
{
    show();
    auto box = element("AXCheckBox", "Remember");
    ASSERT_TRUE(box);
    // Another process's window in front of the box takes the click.
    auto created = m_other->request("windowCreate",
        { { "name", Value("Cover") }, { "layer", Value(std::int64_t(0)) },
            { "bounds",
                Value(Dictionary { { "X", Value(0.0) }, { "Y", Value(600.0) }, { "Width", Value(400.0) },
                    { "Height", Value(100.0) } }) } });
    ASSERT_TRUE(created.ok());
    clickAt({ CGRectGetMidX(box->frame), CGRectGetMidY(box->frame) });
    EXPECT_EQ(m_box->state(), NSControlStateValueOff);
    EXPECT_FALSE(AXUIElementsOfWindow(9999)) << "no such window";
    // Only its owner describes a window.
    auto forged = m_other->request(
        "windowSetElements", { { "number", Value(number("Panel")) }, { "elements", Value(Array {}) } });
    // The refusal has the same form as for a number that does not exist. The check after it shows
    // that the empty list did not replace the real elements.
    EXPECT_EQ(forged.error, "noSuchWindow");
    EXPECT_TRUE(element("AXCheckBox", "Remember"));
    // Another process reads the window only while accessibility is granted.
    auto read = [&] { return m_other->request("windowElements", { { "number", Value(number("Panel")) } }); };
    EXPECT_EQ(read().error, "notTrusted");
    ASSERT_TRUE(
        m_other->request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(true) } }).ok());
    EXPECT_TRUE(read().ok());
}

TEST_F(WindowServerLinkTest, AStatusItemIsAMenuBarItemAtTheRightEndThatOpensItsMenuWhenPressed)
{
    // Takes the place of real menu display and records the menus opened. It is installed as a
    // global, so the test puts back nullptr at the end.
    auto presenter = std::make_shared<ScriptedPresenter>();
    Presenter::setCurrent(presenter);
    auto item = NSStatusBar::systemStatusBar()->statusItemWithLength(NSSquareStatusItemLength);
    auto menu = makeObject<NSMenu>();
    menu->addItemWithTitle("Quit", "");
    item->setMenu(menu);
    show(); // the window's ordering brings the list up to date

    std::optional<Dictionary> entry;
    // Status items are told apart by their level; with one item on the bar there is a single
    // match.
    for (auto& listed : CGWindowListCopyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID)) {
        if (listed.find(kCGWindowLayer)->toInt64() == NSStatusWindowLevel)
            entry = *listed.dictionary();
    }
    ASSERT_TRUE(entry) << "the item is in the window list";
    // A square item is 22 points wide here, so at the right end it starts at 1440 - 22 = 1418.
    EXPECT_EQ(entry->at(kCGWindowBounds),
        Value(Dictionary {
            { "X", Value(1440.0 - 22) }, { "Y", Value(0.0) }, { "Width", Value(22.0) }, { "Height", Value(22.0) } }));
    auto elements = AXUIElementsOfWindow(entry->at(kCGWindowNumber).toInt64().value_or(0));
    clock().runUntilIdle();
    ASSERT_TRUE(elements);
    ASSERT_EQ(elements->size(), 1u);
    EXPECT_EQ(elements->front().role, "AXMenuBarItem");

    // Comes before the click because the menu opens while clickAt runs the clock, with no chance
    // to answer it in between.
    presenter->dismissMenu();
    // The middle of the 22 x 22 item.
    clickAt({ 1440 - 11, 11 });
    EXPECT_EQ(presenter->menus().size(), 1u) << "a press opened the menu";

    auto statusWindows = [] {
        int count = 0;
        for (auto& listed : CGWindowListCopyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID))
            count += listed.find(kCGWindowLayer)->toInt64() == NSStatusWindowLevel;
        return count;
    };
    item->setVisible(false);
    // Ordering the window makes the application bring the list up to date, which then includes the
    // change to the item.
    m_window->orderFront();
    clock().runUntilIdle();
    EXPECT_EQ(statusWindows(), 0) << "a hidden item is not on the bar";
    item->setVisible(true);
    m_window->orderFront();
    clock().runUntilIdle();
    EXPECT_EQ(statusWindows(), 1);

    // Drops the test's reference, after which the item must go; ordering the window out then
    // refreshes the list.
    item.reset();
    m_window->orderOut();
    clock().runUntilIdle();
    for (auto& listed : CGWindowListCopyWindowInfo(kCGWindowListOptionAll, kCGNullWindowID))
        EXPECT_NE(listed.find(kCGWindowLayer)->toInt64(), NSStatusWindowLevel) << "a released item leaves the bar";
    Presenter::setCurrent(nullptr);
}

} // namespace
