/*
 * Mirrors the application's visible windows and status items into the session's window list and
 * brings the session's mouse events back to them. Whatever may change the picture only asks for an
 * update; one pass on the main run loop then compares the real state with m_published, the record
 * of what the session was last told, and sends the differences. Events take the opposite way: the
 * session's window number leads to an entry, the entry to a window or status item. Entries hold
 * weak references, so the link keeps neither alive.
 */
#include "WindowServerLink.h"

#include "CGEvent.h"
#include "NSAccessibility.h"
#include "NSApplication.h"
#include "NSEvent.h"
#include "NSRunLoop.h"
#include "NSScreen.h"
#include "NSStatusBar.h"
#include "NSStatusBarButton.h"
#include "NSStatusItem.h"
#include "NSWindow.h"
#include "Session.h"

#include <algorithm>
#include <utility>

namespace {

// The size of the main screen, the one at the origin: its height is the flip between the two conventions.
CGSize mainScreenSize()
{
    // With no screen at the origin the size is zero, and the conversions below then flip about 0.
    for (auto& screen : NSScreen::screens()) {
        if (screen->frame().origin.x == 0 && screen->frame().origin.y == 0)
            return screen->frame().size;
    }
    return {};
}

CGFloat mainScreenHeight() { return mainScreenSize().height; }

Value boundsValue(const CGRect& rect)
{
    return Dictionary { { "X", Value(rect.origin.x) }, { "Y", Value(rect.origin.y) },
        { "Width", Value(rect.size.width) }, { "Height", Value(rect.size.height) } };
}

// Tells the events that are routed by window number from the rest, such as keys, which merely
// cause an update.
bool isMouseEvent(CGEventType type)
{
    switch (type) {
    case kCGEventLeftMouseDown:
    case kCGEventLeftMouseUp:
    case kCGEventRightMouseDown:
    case kCGEventRightMouseUp:
    case kCGEventMouseMoved:
    case kCGEventLeftMouseDragged:
    case kCGEventRightMouseDragged:
    case kCGEventScrollWheel:
    case kCGEventOtherMouseDown:
    case kCGEventOtherMouseUp:
    case kCGEventOtherMouseDragged:
        return true;
    default:
        return false;
    }
}

} // namespace

std::shared_ptr<WindowServerLink> WindowServerLink::make()
{
    // The shared pointer must exist before setNeedsUpdate is called, since that uses
    // weak_from_this. The listeners capture a weak pointer because the link owns them; a strong
    // one would be a cycle and keep the link alive for good.
    auto link = std::shared_ptr<WindowServerLink>(new WindowServerLink());
    std::weak_ptr<WindowServerLink> weak = link;
    link->m_listeners.push_back(Session::addListener("event", [weak](const Dictionary& payload) {
        if (auto self = weak.lock())
            self->mouseEvent(payload);
    }));
    link->m_listeners.push_back(Session::addListener("accessibilityRequest", [weak](const Dictionary&) {
        if (auto self = weak.lock())
            self->setNeedsUpdate();
    }));
    // A session started afresh knows none of the windows.
    link->m_listeners.push_back(Session::addListener("sessionReconnected", [weak](const Dictionary&) {
        if (auto self = weak.lock()) {
            // No windowClose is sent, as the old numbers mean nothing to the new session. With the
            // record empty, the next pass creates every visible window and item again.
            self->m_published.clear();
            self->setNeedsUpdate();
        }
    }));
    link->setNeedsUpdate(); // the status items the application made while launching
    return link;
}

CGRect WindowServerLink::sessionRect(const CGRect& screenRect)
{
    auto rect = CGRectStandardize(screenRect);
    // Takes the top edge as the new origin: on a main screen 900 high, a rectangle at y 100 with
    // height 200 gets y 900 - 100 - 200 = 600.
    return { { rect.origin.x, mainScreenHeight() - rect.origin.y - rect.size.height }, rect.size };
}

CGPoint WindowServerLink::screenPoint(CGPoint sessionPoint)
{
    return { sessionPoint.x, mainScreenHeight() - sessionPoint.y };
}

// Keeps each window once, at its latest place: ordering A, B, A leaves B, A. The order matters
// because update() replays it to the session.
void WindowServerLink::windowOrderedFront(const std::shared_ptr<NSWindow>& window)
{
    std::erase_if(m_orderedFront, [&](auto& weak) { return weak.expired() || weak.lock() == window; });
    m_orderedFront.push_back(window);
    setNeedsUpdate();
}

void WindowServerLink::windowOrderedOut() { setNeedsUpdate(); }

void WindowServerLink::setNeedsUpdate()
{
    // Many requests before the next pass share one run of update().
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    std::weak_ptr<WindowServerLink> weak = weak_from_this();
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        if (auto self = weak.lock())
            self->update();
    });
}

// The result points into m_published, so it must not be used after an entry has been added or
// removed. Status item entries have no window and cannot match.
WindowServerLink::Published* WindowServerLink::published(const NSWindow& window)
{
    auto found = std::find_if(
        m_published.begin(), m_published.end(), [&](auto& each) { return each.window.lock().get() == &window; });
    return found == m_published.end() ? nullptr : &*found;
}

WindowServerLink::Published* WindowServerLink::published(const NSStatusItem& item)
{
    auto found = std::find_if(
        m_published.begin(), m_published.end(), [&](auto& each) { return each.statusItem.lock().get() == &item; });
    return found == m_published.end() ? nullptr : &*found;
}

// The visible items from the menu bar's right end leftwards, newest first; a square item is as wide as the bar
// is high. Each is one element, a menu bar item titled as its button.
void WindowServerLink::publishStatusItems()
{
    auto bar = NSStatusBar::systemStatusBar();
    auto right = mainScreenSize().width;
    for (auto& item : bar->statusItems()) {
        if (!item->isVisible())
            continue;
        // On a screen 1440 wide, items of widths 24 and 60 start at x 1416 and 1356. Hidden items
        // take no room.
        auto width = item->length() >= 0 ? item->length() : bar->thickness();
        // Already in session coordinates, where y 0 is the top of the screen, so no flip is
        // needed.
        CGRect bounds { { right - width, 0 }, { width, bar->thickness() } };
        right -= width;
        Array elements { AXUIElement { .role = NSAccessibilityMenuBarItemRole,
            .title = item->button()->title(),
            .frame = bounds,
            .enabled = item->button()->isEnabled() }
                             .sessionForm() };
        auto* entry = published(*item);
        if (!entry) {
            // The first sight of an item creates its window. If that fails, no entry is kept and
            // the next pass tries again; the item's room in the bar stays reserved in this one.
            auto created = Session::request("windowCreate",
                { { "name", Value("") }, { "layer", Value(std::int64_t(NSStatusWindowLevel)) },
                    { "bounds", boundsValue(bounds) } });
            auto number = created.ok() ? created.value.toInt64() : std::nullopt;
            if (!number)
                continue;
            m_published.push_back({ {}, *number, bounds, "", NSStatusWindowLevel, {}, item });
            entry = &m_published.back();
        } else if (entry->bounds != bounds) {
            entry->bounds = bounds;
            Session::send(
                "windowUpdate", Dictionary { { "number", Value(entry->number) }, { "bounds", boundsValue(bounds) } });
        }
        // A new entry starts with no elements, so its first description is always sent.
        if (elements != entry->elements) {
            entry->elements = std::move(elements);
            Session::send("windowSetElements",
                Dictionary { { "number", Value(entry->number) }, { "elements", Value(entry->elements) } });
        }
    }
}

// Creates the session's window and records what was sent, so that sendChanges finds only later
// differences. The number in the reply identifies the window in all further messages; without one
// nothing is recorded, and the window counts as unpublished.
void WindowServerLink::publish(const std::shared_ptr<NSWindow>& window)
{
    Published entry { window, 0, sessionRect(window->frame()), window->title(), window->level(), {} };
    auto created = Session::request("windowCreate",
        { { "name", Value(entry.name) }, { "layer", Value(entry.layer) }, { "bounds", boundsValue(entry.bounds) } });
    if (auto number = created.ok() ? created.value.toInt64() : std::nullopt) {
        entry.number = *number;
        m_published.push_back(std::move(entry));
    }
}

void WindowServerLink::update()
{
    // Cleared first, so that a request made during this pass schedules another one instead of
    // being lost.
    m_updateScheduled = false;
    // Gone, hidden or closed windows leave the list.
    std::erase_if(m_published, [](Published& entry) {
        auto window = entry.window.lock();
        auto item = entry.statusItem.lock();
        if ((window && window->isVisible()) || (item && item->isVisible()))
            return false;
        // The test has a side effect, which works because std::erase_if applies it exactly once to
        // each entry.
        Session::send("windowClose", Dictionary { { "number", Value(entry.number) } });
        return true;
    });
    // Those ordered front since the last pass, in that order; then any other window on screen, back to front.
    auto orderedFront = std::exchange(m_orderedFront, {});
    for (auto& weak : orderedFront) {
        auto window = weak.lock();
        // Ordered front and then hidden again before this pass: there is nothing to show.
        if (!window || !window->isVisible())
            continue;
        if (auto* entry = published(*window))
            Session::send("windowOrderFront", Dictionary { { "number", Value(entry->number) } });
        else
            publish(window);
    }
    auto windows = NSApp()->windows();
    // Walks the list in reverse, so the frontmost of the new windows is created last.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (*it && (*it)->isVisible() && !published(**it))
            publish(*it);
    }
    // Runs after the creations, so a new window's elements go out in the same pass.
    for (auto& entry : m_published)
        sendChanges(entry);
    publishStatusItems();
}

void WindowServerLink::sendChanges(Published& entry)
{
    auto window = entry.window.lock();
    // Status item entries end here; publishStatusItems looks after them.
    if (!window)
        return;
    Dictionary changes;
    if (auto bounds = sessionRect(window->frame()); bounds != entry.bounds) {
        entry.bounds = bounds;
        changes["bounds"] = boundsValue(bounds);
    }
    if (window->title() != entry.name) {
        entry.name = window->title();
        changes["name"] = Value(entry.name);
    }
    if (window->level() != entry.layer) {
        entry.layer = window->level();
        changes["layer"] = Value(entry.layer);
    }
    // The number is added only now, so the test for emptiness sees nothing but real changes.
    if (!changes.empty()) {
        changes["number"] = Value(entry.number);
        Session::send("windowUpdate", changes);
    }
    Array elements;
    for (auto& element : NSAccessibilityElementsOfWindow(*window))
        elements.push_back(element.sessionForm());
    // The elements are compared and sent as a whole list, since the message replaces them all.
    if (elements == entry.elements)
        return;
    entry.elements = std::move(elements);
    Session::send(
        "windowSetElements", Dictionary { { "number", Value(entry.number) }, { "elements", Value(entry.elements) } });
}

// A mouse event of the session for one of the windows: the window's point of it goes through the
// application's dispatch; a press brings the window to the front, as the window server does.
void WindowServerLink::mouseEvent(const Dictionary& payload)
{
    auto form = payload.find("event");
    auto number = payload.find("windowNumber");
    if (form == payload.end() || !form->second.dictionary())
        return;
    auto cgEvent = std::make_shared<CGEvent>(*form->second.dictionary());
    if (!isMouseEvent(cgEvent->type)) {
        setNeedsUpdate(); // keys go through the application's own dispatch and may change what is shown
        return;
    }
    if (number == payload.end())
        return;
    // A number that cannot be read as an integer gives an empty optional, which equals no entry's
    // number.
    auto found = std::find_if(m_published.begin(), m_published.end(),
        [&](auto& entry) { return std::optional<std::int64_t>(entry.number) == number->second.toInt64(); });
    if (found == m_published.end())
        return;
    // The strong reference keeps the item alive while its click runs. The entry is not used after
    // that, since the handler may run code that changes m_published.
    if (auto item = found->statusItem.lock()) {
        // The item's menu opens as it is pressed.
        if (cgEvent->type == kCGEventLeftMouseDown && item->isVisible())
            item->button()->performClick();
        setNeedsUpdate();
        return;
    }
    auto window = found->window.lock();
    if (!window || !window->isVisible())
        return;
    // Two steps, session to screen and screen to window. With a main screen 900 high and a window
    // at (100, 100), the session's (150, 600) is (150, 300) on the screen and (50, 200) in the
    // window.
    auto screen = screenPoint(cgEvent->location);
    auto origin = window->frame().origin;
    auto event = NSEvent::eventWithCGEvent(cgEvent)->copyWith([&](NSEvent::Options& options) {
        options.window = window;
        options.locationInWindow = { screen.x - origin.x, screen.y - origin.y };
    });
    bool press = cgEvent->type == kCGEventLeftMouseDown || cgEvent->type == kCGEventRightMouseDown
        || cgEvent->type == kCGEventOtherMouseDown;
    // A window that is not key comes to the front as the click makes it key.
    if (press && window->isKeyWindow())
        window->orderFront();
    NSApp()->sendEvent(event);
    setNeedsUpdate();
}
