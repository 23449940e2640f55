/*
 * Turns input into event objects and keeps the process's pointer, button, modifier and monitor
 * state. Session events are translated into Options by eventWithCGEvent; these, plain requests and
 * copies all end in the constructor, which fills in defaults. Local monitors can replace or
 * swallow an event before dispatch, global ones just observe, and noteInputState folds an event
 * into the state that the class-side getters read. That state has no lock, so these calls belong
 * on one thread.
 */
#include "NSEvent.h"

#include "CGEvent.h"
#include "Clock.h"
#include "NSScreen.h"
#include "NSWindow.h"

#include <vector>

namespace {

// A registration fills either local or global and leaves the other empty; the two delivery
// functions test for that to skip the other kind.
struct Monitor : NSObject {
    NSEventMask mask { 0 };
    NSEvent::LocalHandler local;
    NSEvent::GlobalHandler global;
};

struct InputState {
    std::vector<std::shared_ptr<Monitor>> monitors;
    NSPoint mouseLocation {};
    std::uint64_t pressedButtons { 0 };
    NSEventModifierFlags modifiers { 0 };
};

InputState& state()
{
    static InputState instance;
    return instance;
}

// A left mouse down has type 1, so it matches when the mask has bit 1 (value 2) set.
bool matches(const Monitor& monitor, const NSEvent& event)
{
    return (monitor.mask & NSEventMaskFromType(event.type())) != 0;
}

} // namespace

std::shared_ptr<NSEvent> NSEvent::event(Options options) { return makeObject<NSEvent>(std::move(options)); }

NSEvent::NSEvent(Options options)
    : m_options(std::move(options))
    , m_window(m_options.window)
{
    // The options' strong reference goes once m_window has taken its weak one, so a queued or
    // stored event does not keep its window alive. m_window is initialised from m_options, so
    // m_options must stay declared first.
    m_options.window.reset();
    // timestamp() dereferences the optional unchecked, so it must hold a value from here on.
    if (!m_options.timestamp)
        m_options.timestamp = Clock::current()->now();
    if (m_options.charactersIgnoringModifiers.empty())
        m_options.charactersIgnoringModifiers = m_options.characters;
}

std::shared_ptr<NSEvent> NSEvent::eventWithCGEvent(const std::shared_ptr<CGEvent>& event)
{
    if (!event)
        return nullptr;
    Options options;
    auto type = static_cast<std::uint32_t>(event->type);
    options.type
        = event->type == kCGEventGesture && event->pressure ? NSEventType::pressure : static_cast<NSEventType>(type);
    options.modifierFlags = event->flags & NSEventModifierFlagDeviceIndependentFlagsMask;
    options.buttonNumber = static_cast<int>(event->button);
    options.clickCount = static_cast<int>(event->clickState);
    options.keyCode = static_cast<std::uint16_t>(event->keyCode);
    // Global coordinates have their origin at the top left of the main screen; screen coordinates at its
    // bottom left.
    CGFloat height = 0;
    // The main screen is the one whose frame starts at (0, 0). With no such screen the height
    // stays 0 and y is merely negated.
    for (auto& screen : NSScreen::screens()) {
        if (screen->frame().origin.x == 0 && screen->frame().origin.y == 0)
            height = screen->frame().size.height;
    }
    // On a main screen 900 high, a global y of 100 becomes 800. No window is set, so this location
    // is in screen coordinates.
    options.locationInWindow = { event->location.x, height - event->location.y };
    if (event->type == kCGEventScrollWheel) {
        // Points from a continuous device, lines from a wheel.
        options.hasPreciseScrollingDeltas = event->scrollIsContinuous;
        // Axis 1 is the vertical wheel axis and axis 2 the horizontal one.
        options.deltaY = CGFloat(event->scrollIsContinuous ? event->scrollPointDeltaAxis1 : event->scrollDeltaAxis1);
        options.deltaX = CGFloat(event->scrollIsContinuous ? event->scrollPointDeltaAxis2 : event->scrollDeltaAxis2);
    }
    // Other types leave the timestamp empty here, so the constructor stamps them with the clock's
    // time.
    if (event->type == kCGEventGesture) {
        options.timestamp = event->timestamp;
        options.subtype = static_cast<std::int16_t>(event->subtype);
        for (auto& touch : event->touches)
            options.touches.push_back(
                std::make_shared<NSTouch>(touch.identity, NSPoint { touch.x, touch.y }, touch.phase));
    }
    return NSEvent::event(std::move(options));
}

std::vector<std::shared_ptr<NSTouch>> NSEvent::touchesMatchingPhase(
    NSTouchPhase phase, const std::shared_ptr<NSView>&) const
{
    std::vector<std::shared_ptr<NSTouch>> result;
    for (auto& touch : m_options.touches) {
        // The phase argument is a bit mask; sharing one bit with it is enough.
        if (touch->phase() & phase)
            result.push_back(touch);
    }
    return result;
}

// Entered, exited and cursor-update events do not count, so noteInputState leaves the pointer
// location alone for them.
bool NSEvent::isMouseEvent() const
{
    switch (type()) {
    case NSEventType::leftMouseDown:
    case NSEventType::leftMouseUp:
    case NSEventType::rightMouseDown:
    case NSEventType::rightMouseUp:
    case NSEventType::mouseMoved:
    case NSEventType::leftMouseDragged:
    case NSEventType::rightMouseDragged:
    case NSEventType::scrollWheel:
    case NSEventType::otherMouseDown:
    case NSEventType::otherMouseUp:
    case NSEventType::otherMouseDragged:
        return true;
    default:
        return false;
    }
}

bool NSEvent::isKeyEvent() const
{
    return type() == NSEventType::keyDown || type() == NSEventType::keyUp || type() == NSEventType::flagsChanged;
}

// Both sides are folded to lower case and Shift is compared as a modifier instead. Key "S" with
// Command becomes "s" with Shift and Command, which a pressed "S" or "s" with exactly those two
// held matches.
bool NSEvent::matchesKeyEquivalent(std::string_view key, NSEventModifierFlags mask) const
{
    constexpr NSEventModifierFlags relevant = NSEventModifierFlagShift | NSEventModifierFlagControl
        | NSEventModifierFlagOption | NSEventModifierFlagCommand;
    if (type() != NSEventType::keyDown || key.empty())
        return false;
    std::string wanted(key);
    NSEventModifierFlags required = mask & relevant;
    auto isLetter = [](char c, char from) { return c >= from && c < from + 26; };
    if (wanted.size() == 1 && isLetter(wanted[0], 'A')) {
        required |= NSEventModifierFlagShift;
        wanted[0] = char(wanted[0] - 'A' + 'a');
    }
    std::string pressed = charactersIgnoringModifiers();
    if (pressed.size() == 1 && isLetter(pressed[0], 'A'))
        pressed[0] = char(pressed[0] - 'A' + 'a');
    // Enter on the keypad sends \x03. The substitution goes one way: a wanted "\x03" is not met by
    // Return.
    if (wanted == "\r" && pressed == "\x03")
        pressed = wanted;
    // Caps Lock, Function and the numeric pad bit lie outside the relevant flags, so they do not
    // prevent a match.
    return pressed == wanted && (modifierFlags() & relevant) == required;
}

std::shared_ptr<NSEvent> NSEvent::copyWith(const std::function<void(Options&)>& change) const
{
    Options options = m_options;
    // The stored options have no window, so it is put back before change sees them; a window
    // already destroyed gives null. The timestamp and charactersIgnoringModifiers are already
    // filled in, so a change to characters alone leaves the latter as it was.
    options.window = window();
    if (change)
        change(options);
    return event(std::move(options));
}

NSObjectRef NSEvent::addLocalMonitorForEventsMatchingMask(NSEventMask mask, LocalHandler handler)
{
    if (!handler)
        return nullptr;
    auto monitor = makeObject<Monitor>();
    monitor->mask = mask;
    monitor->local = std::move(handler);
    // The list owns the monitor too, so dropping the returned object does not end the monitoring;
    // removeMonitor does.
    state().monitors.push_back(monitor);
    return monitor;
}

NSObjectRef NSEvent::addGlobalMonitorForEventsMatchingMask(NSEventMask mask, GlobalHandler handler)
{
    if (!handler)
        return nullptr;
    auto monitor = makeObject<Monitor>();
    monitor->mask = mask;
    monitor->global = std::move(handler);
    state().monitors.push_back(monitor);
    return monitor;
}

void NSEvent::removeMonitor(const NSObjectRef& monitor)
{
    // Entries are compared by identity, so null or an object already removed changes nothing.
    std::erase_if(state().monitors, [&](auto& entry) { return entry == monitor; });
}

// Each monitor receives what the previous one returned, and its mask is tested against that event,
// not the first one. A null result ends the run, so later monitors see nothing.
std::shared_ptr<NSEvent> NSEvent::runLocalMonitors(std::shared_ptr<NSEvent> event)
{
    auto monitors = state().monitors; // handlers may add or remove monitors
    for (auto& monitor : monitors) {
        if (!event)
            break;
        if (monitor->local && matches(*monitor, *event))
            event = monitor->local(event);
    }
    return event;
}

void NSEvent::deliverGlobalEvent(const std::shared_ptr<NSEvent>& event)
{
    if (!event)
        return;
    // Iterating over a copy keeps the loop valid when a handler adds or removes monitors; one
    // removed meanwhile is still called this time.
    auto monitors = state().monitors;
    for (auto& monitor : monitors) {
        if (monitor->global && matches(*monitor, *event))
            monitor->global(event);
    }
}

NSPoint NSEvent::mouseLocation() { return state().mouseLocation; }
std::uint64_t NSEvent::pressedMouseButtons() { return state().pressedButtons; }
NSEventModifierFlags NSEvent::currentModifierFlags() { return state().modifiers; }
void NSEvent::setMouseLocation(NSPoint location) { state().mouseLocation = location; }

void NSEvent::noteInputState(const NSEvent& event)
{
    auto& input = state();
    input.modifiers = event.modifierFlags() & NSEventModifierFlagDeviceIndependentFlagsMask;
    if (event.isMouseEvent()) {
        NSPoint location = event.locationInWindow();
        if (auto window = event.window()) {
            auto frame = window->frame();
            // A location of (10, 20) in a window whose frame starts at (100, 200) is (110, 220) on
            // the screen.
            location = { frame.origin.x + location.x, frame.origin.y + location.y };
        }
        input.mouseLocation = location;
    }
    switch (event.type()) {
    case NSEventType::leftMouseDown:
        input.pressedButtons |= 1;
        break;
    case NSEventType::leftMouseUp:
        input.pressedButtons &= ~std::uint64_t(1);
        break;
    case NSEventType::rightMouseDown:
        input.pressedButtons |= 2;
        break;
    case NSEventType::rightMouseUp:
        input.pressedButtons &= ~std::uint64_t(2);
        break;
    case NSEventType::otherMouseDown:
        // Button 3 sets bit 3 (value 8). A number below 2 is raised to 2 so that it cannot touch
        // the left and right bits; the release must use the same rule to clear the same bit.
        input.pressedButtons |= std::uint64_t(1) << std::max(event.buttonNumber(), 2);
        break;
    case NSEventType::otherMouseUp:
        input.pressedButtons &= ~(std::uint64_t(1) << std::max(event.buttonNumber(), 2));
        break;
    default:
        break;
    }
}

void NSEvent::resetForTesting() { state() = {}; }
