/*
 * Runs the lookup of the Finder window under the pointer, and the conversion of its bounds to
 * screen coordinates, against scripted surroundings. For the lookup, WindowServer puts an
 * in-process session in place of the current one, opens one connection per process id, creates the
 * windows and moves the pointer. The function under test takes no arguments, so the whole scene
 * must stand before it is called. The conversion test swaps the list of screens instead. Both
 * replace state that outlives a test and put it back at the end.
 */
#include "CGEvent.h"
#include "CGWindowList.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "NSScreen.h"
#include "QZTool+App.h"
#include "Session.h"

#include <gmock/gmock.h>

namespace {

// Connections are opened under these ids, so the owner reported for a hit can be compared with the
// owner written in a case.
constexpr pid_t kFinder = 7001;
constexpr pid_t kOther = 7002;

struct Window {
    pid_t owner;
    std::int64_t layer;
    CGRect bounds; // window-list coordinates, origin at the top left
    // Cases that leave this out get 1. The one case that passes 2 expects its window to be left
    // out of the count.
    std::int64_t storeType { 1 };
};

Dictionary boundsForm(const CGRect& rect)
{
    return { { "X", Value(rect.origin.x) }, { "Y", Value(rect.origin.y) }, { "Width", Value(rect.size.width) },
        { "Height", Value(rect.size.height) } };
}

// A fresh session with the windows listed front to back and the pointer at the point; the window numbers in
// the list's order.
class WindowServer {
public:
    // The initialiser list saves the current session before the body replaces it; the other way
    // round, the destructor would restore the temporary one.
    WindowServer(const std::vector<Window>& frontToBack, CGPoint pointer, bool finderRuns = true)
        : m_previous(Session::current())
        , m_session(InProcessSession::create())
    {
        Session::setCurrent(m_session->connect());
        m_finder = m_session->connect(kFinder);
        m_other = m_session->connect(kOther);
        // Without this registration the Finder connection still creates its windows, so that case
        // has a window with Finder's process id but no running application with Finder's bundle
        // identifier.
        if (finderRuns)
            m_finder->request("registerRunning", { { "bundleIdentifier", Value("com.apple.finder") } });
        m_other->request("registerRunning", { { "bundleIdentifier", Value("com.example.other") } });
        // Sized up front because the loop fills it from the end, which keeps numbers[i] paired
        // with frontToBack[i].
        numbers.resize(frontToBack.size());
        // Each new window goes in front of those of its layer and below: create from the back.
        for (std::size_t i = frontToBack.size(); i-- > 0;) {
            // The loop condition compares i before lowering it, so two windows are created in the
            // order 1, 0, and an empty list skips the body.
            auto& window = frontToBack[i];
            auto& connection = window.owner == kFinder ? m_finder : m_other;
            // A reply that carries no integer leaves 0 here.
            numbers[i] = connection
                             ->request("windowCreate",
                                 { { "layer", Value(window.layer) }, { "bounds", Value(boundsForm(window.bounds)) },
                                     { "storeType", Value(window.storeType) } })
                             .value.toInt64()
                             .value_or(0);
        }
        // The pointer is placed by posting a move event, in the same top-left coordinates as the
        // window bounds.
        auto move = CGEventCreateMouseEvent(nullptr, kCGEventMouseMoved, pointer, kCGMouseButtonLeft);
        CGEventPost(kCGHIDEventTap, move);
    }
    ~WindowServer() { Session::setCurrent(m_previous); }

    std::vector<std::int64_t> numbers;

private:
    std::shared_ptr<SessionConnection> m_previous;
    std::shared_ptr<InProcessSession> m_session;
    std::shared_ptr<InProcessConnection> m_finder;
    std::shared_ptr<InProcessConnection> m_other;
};

TEST(FinderWindow, HitUnderThePointer)
{
    const std::int64_t desktop = std::int64_t(CGWindowLevelForKey(kCGDesktopWindowLevelKey)) - 1;
    const CGRect front = CGRectMake(100, 100, 300, 200);
    const CGRect back = CGRectMake(300, 150, 400, 400);
    const CGRect screen = CGRectMake(0, 0, 1440, 900);
    // The front rectangle covers x 100 to 400 and y 100 to 300, the back one x 300 to 700 and y
    // 150 to 550. So (350, 200) lies in both, and (600, 500) in the back one alone.
    const CGPoint inBoth = { 350, 200 };
    const CGPoint onlyBack = { 600, 500 };
    struct Case {
        const char* name;
        std::vector<Window> windows;
        CGPoint pointer;
        // Empty when no hit is expected; the fields for index and desktop are then not compared.
        std::optional<std::size_t> hit; // position in the list
        // Counts from 1, front to back. Behind another Finder window the back window has index 2,
        // but behind a window of another application, of layer 3 or of store type 2 it has index
        // 1.
        std::int64_t windowIndex;
        bool isDesktop;
        bool finderRuns { true };
    };
    // In the first case a Finder window does lie under the pointer, but another application's
    // window covers it, so no hit is expected. A floating window in the same position does not
    // block the hit.
    const Case cases[] = {
        { "another application's window in front", { { kOther, 0, front }, { kFinder, 0, back } }, inBoth, {}, 0,
            false },
        { "the front Finder window", { { kFinder, 0, front }, { kFinder, 0, back } }, inBoth, 0, 1, false },
        { "the second of two Finder windows", { { kFinder, 0, front }, { kFinder, 0, back } }, onlyBack, 1, 2, false },
        { "a front window of another store type is not counted", { { kFinder, 0, front, 2 }, { kFinder, 0, back } },
            onlyBack, 1, 1, false },
        { "another application's window elsewhere is not counted", { { kOther, 0, front }, { kFinder, 0, back } },
            onlyBack, 1, 1, false },
        { "a floating window is skipped", { { kOther, 3, screen }, { kFinder, 0, back } }, inBoth, 1, 1, false },
        { "the desktop", { { kFinder, 0, front }, { kFinder, desktop, screen } }, onlyBack, 1, 2, true },
        { "a desktop window of anyone", { { kOther, desktop, screen } }, onlyBack, 0, 1, true },
        { "nothing under the pointer", { { kFinder, 0, front } }, onlyBack, {}, 0, false },
        { "no Finder running", { { kFinder, 0, front } }, inBoth, {}, 0, false, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built inside the loop, so the previous session is back before the next case starts, also
        // when the case ends early through continue.
        WindowServer server(c.windows, c.pointer, c.finderRuns);
        auto hit = finderWindowAtMouseLocation();
        // Has to be an ASSERT: the lines below dereference both optionals and rely on their
        // agreeing.
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (!hit)
            continue;
        EXPECT_EQ(hit->windowNumber, server.numbers[*c.hit]);
        EXPECT_EQ(hit->ownerPID, c.windows[*c.hit].owner);
        EXPECT_EQ(hit->windowIndex, c.windowIndex);
        EXPECT_EQ(hit->isDesktop, c.isDesktop);
    }
}

// The vertical axis is flipped against the height of the screen whose frame starts at the origin:
// 900 - 20 - 100 = 780. In the second case that screen is listed second, so its 800 counts and not
// the 1080 of the first: 800 - 20 - 100 = 680. With no such screen the result is the zero
// rectangle.
TEST(FinderWindow, BoundsToScreenCoordinates)
{
    auto screen = [](CGRect frame) { return std::make_shared<NSScreen>(NSScreen::Description { .frame = frame }); };
    const CGRect window = CGRectMake(10, 20, 300, 100);
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<NSScreen>> screens;
        CGRect expected;
    };
    const Case cases[] = {
        { "the main screen", { screen(CGRectMake(0, 0, 1440, 900)) }, CGRectMake(10, 780, 300, 100) },
        { "the first screen at the origin",
            { screen(CGRectMake(1440, 0, 1920, 1080)), screen(CGRectMake(0, 0, 1280, 800)) },
            CGRectMake(10, 680, 300, 100) },
        { "no screen at the origin", { screen(CGRectMake(-1280, 0, 1280, 800)) }, CGRectZero },
        { "no screen", {}, CGRectZero },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        NSScreen::setScreens(c.screens);
        EXPECT_EQ(convertWindowBoundsToScreen(window), c.expected);
    }
    // The screen list is set through a static function, so later tests would otherwise see the
    // last case's empty list.
    NSScreen::resetScreens();
}

} // namespace
