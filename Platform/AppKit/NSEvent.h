#pragma once

#include "CGGeometry.h"
#include "NSObject.h"
#include "NSTouch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CGEvent;
class NSTouch;
class NSTrackingArea;
class NSView;
class NSWindow;

// The platform's event type numbers.
enum class NSEventType : std::uint32_t {
    leftMouseDown = 1,
    leftMouseUp = 2,
    rightMouseDown = 3,
    rightMouseUp = 4,
    mouseMoved = 5,
    leftMouseDragged = 6,
    rightMouseDragged = 7,
    mouseEntered = 8,
    mouseExited = 9,
    keyDown = 10,
    keyUp = 11,
    flagsChanged = 12,
    appKitDefined = 13,
    systemDefined = 14,
    applicationDefined = 15,
    cursorUpdate = 17,
    scrollWheel = 22,
    otherMouseDown = 25,
    otherMouseUp = 26,
    otherMouseDragged = 27,
    gesture = 29,
    pressure = 34,
};

// One bit per event type: 1 << type.
using NSEventMask = std::uint64_t;
constexpr NSEventMask NSEventMaskFromType(NSEventType type) { return NSEventMask(1) << std::uint32_t(type); }
inline constexpr NSEventMask NSEventMaskLeftMouseDown = NSEventMaskFromType(NSEventType::leftMouseDown);
inline constexpr NSEventMask NSEventMaskLeftMouseUp = NSEventMaskFromType(NSEventType::leftMouseUp);
inline constexpr NSEventMask NSEventMaskRightMouseDown = NSEventMaskFromType(NSEventType::rightMouseDown);
inline constexpr NSEventMask NSEventMaskRightMouseUp = NSEventMaskFromType(NSEventType::rightMouseUp);
inline constexpr NSEventMask NSEventMaskMouseMoved = NSEventMaskFromType(NSEventType::mouseMoved);
inline constexpr NSEventMask NSEventMaskLeftMouseDragged = NSEventMaskFromType(NSEventType::leftMouseDragged);
inline constexpr NSEventMask NSEventMaskRightMouseDragged = NSEventMaskFromType(NSEventType::rightMouseDragged);
inline constexpr NSEventMask NSEventMaskMouseEntered = NSEventMaskFromType(NSEventType::mouseEntered);
inline constexpr NSEventMask NSEventMaskMouseExited = NSEventMaskFromType(NSEventType::mouseExited);
inline constexpr NSEventMask NSEventMaskKeyDown = NSEventMaskFromType(NSEventType::keyDown);
inline constexpr NSEventMask NSEventMaskKeyUp = NSEventMaskFromType(NSEventType::keyUp);
inline constexpr NSEventMask NSEventMaskFlagsChanged = NSEventMaskFromType(NSEventType::flagsChanged);
inline constexpr NSEventMask NSEventMaskScrollWheel = NSEventMaskFromType(NSEventType::scrollWheel);
inline constexpr NSEventMask NSEventMaskOtherMouseDown = NSEventMaskFromType(NSEventType::otherMouseDown);
inline constexpr NSEventMask NSEventMaskOtherMouseUp = NSEventMaskFromType(NSEventType::otherMouseUp);
inline constexpr NSEventMask NSEventMaskAny = ~NSEventMask(0);

// Modifier flag bits, as the platform numbers them.
using NSEventModifierFlags = std::uint64_t;
inline constexpr NSEventModifierFlags NSEventModifierFlagCapsLock = 1 << 16;
inline constexpr NSEventModifierFlags NSEventModifierFlagShift = 1 << 17;
inline constexpr NSEventModifierFlags NSEventModifierFlagControl = 1 << 18;
inline constexpr NSEventModifierFlags NSEventModifierFlagOption = 1 << 19;
inline constexpr NSEventModifierFlags NSEventModifierFlagCommand = 1 << 20;
inline constexpr NSEventModifierFlags NSEventModifierFlagNumericPad = 1 << 21;
inline constexpr NSEventModifierFlags NSEventModifierFlagHelp = 1 << 22;
inline constexpr NSEventModifierFlags NSEventModifierFlagFunction = 1 << 23;
inline constexpr NSEventModifierFlags NSEventModifierFlagDeviceIndependentFlagsMask = 0xffff0000UL;

// One input event: immutable once made. Events are made and handled on the main thread. The class side
// keeps the input state (pointer location, pressed buttons, modifiers) and the event monitors.
class NSEvent : public NSObject {
public:
    struct Options {
        NSEventType type { NSEventType::applicationDefined };
        // In the window's base coordinates (origin bottom left); screen coordinates without a window.
        NSPoint locationInWindow {};
        NSEventModifierFlags modifierFlags { 0 };
        // None: the clock's time now.
        std::optional<double> timestamp {};
        std::shared_ptr<NSWindow> window {};
        std::uint16_t keyCode { 0 };
        std::string characters {};
        // Empty: the same as characters.
        std::string charactersIgnoringModifiers {};
        bool isARepeat { false };
        int clickCount { 0 };
        int buttonNumber { 0 };
        CGFloat deltaX { 0 };
        CGFloat deltaY { 0 };
        // Wheel deltas in points (trackpad) rather than lines.
        bool hasPreciseScrollingDeltas { false };
        std::shared_ptr<NSTrackingArea> trackingArea {};
        // Trackpad events: the subtype and the fingers on the trackpad.
        std::int16_t subtype { 0 };
        std::vector<std::shared_ptr<NSTouch>> touches {};
    };
    // The event that a session input event stands for (NSEvent(cgEvent:)): its type, location in screen
    // coordinates, modifiers, button, scroll-wheel distances (points when continuous, else lines), timestamp
    // and touches; a gesture event that reports pressure is a
    // pressure event. nullptr for no event.
    static std::shared_ptr<NSEvent> eventWithCGEvent(const std::shared_ptr<CGEvent>& event);
    static std::shared_ptr<NSEvent> event(Options);
    explicit NSEvent(Options);

    NSEventType type() const { return m_options.type; }
    NSPoint locationInWindow() const { return m_options.locationInWindow; }
    NSEventModifierFlags modifierFlags() const { return m_options.modifierFlags; }
    double timestamp() const { return *m_options.timestamp; }
    std::shared_ptr<NSWindow> window() const { return m_window.lock(); }
    std::uint16_t keyCode() const { return m_options.keyCode; }
    const std::string& characters() const { return m_options.characters; }
    const std::string& charactersIgnoringModifiers() const { return m_options.charactersIgnoringModifiers; }
    bool isARepeat() const { return m_options.isARepeat; }
    int clickCount() const { return m_options.clickCount; }
    int buttonNumber() const { return m_options.buttonNumber; }
    CGFloat deltaX() const { return m_options.deltaX; }
    CGFloat deltaY() const { return m_options.deltaY; }
    // The wheel deltas: points when hasPreciseScrollingDeltas, else lines.
    CGFloat scrollingDeltaX() const { return m_options.deltaX; }
    CGFloat scrollingDeltaY() const { return m_options.deltaY; }
    bool hasPreciseScrollingDeltas() const { return m_options.hasPreciseScrollingDeltas; }
    const std::shared_ptr<NSTrackingArea>& trackingArea() const { return m_options.trackingArea; }
    std::int16_t subtype() const { return m_options.subtype; }
    // The event's touches whose phase is in the mask; the view is not used (the whole trackpad counts).
    std::vector<std::shared_ptr<NSTouch>> touchesMatchingPhase(
        NSTouchPhase phase, const std::shared_ptr<NSView>& view) const;
    bool isMouseEvent() const;
    bool isKeyEvent() const;
    // Whether this key-down is the key equivalent: the key (an upper-case letter implies Shift; Return also
    // answers to Enter) with exactly the mask's Shift, Control, Option and Command keys held.
    bool matchesKeyEquivalent(std::string_view key, NSEventModifierFlags mask) const;

    // A copy with other options, as handlers make to change an event.
    std::shared_ptr<NSEvent> copyWith(const std::function<void(Options&)>& change) const;

    // Returns the event to deliver, a changed one, or nullptr to swallow it.
    using LocalHandler = std::function<std::shared_ptr<NSEvent>(const std::shared_ptr<NSEvent>&)>;
    using GlobalHandler = std::function<void(const std::shared_ptr<NSEvent>&)>;
    // Monitors see matching events in the order they were added. Keep the returned object to remove it.
    static NSObjectRef addLocalMonitorForEventsMatchingMask(NSEventMask, LocalHandler);
    static NSObjectRef addGlobalMonitorForEventsMatchingMask(NSEventMask, GlobalHandler);
    static void removeMonitor(const NSObjectRef& monitor);

    // Runs the local monitors over an event the application is about to dispatch; nullptr when one swallowed it.
    static std::shared_ptr<NSEvent> runLocalMonitors(std::shared_ptr<NSEvent>);
    // Hands an event meant for another application to the global monitors (observe only).
    static void deliverGlobalEvent(const std::shared_ptr<NSEvent>&);

    // The pointer in screen coordinates, the mouse buttons held (bit 0 left, bit 1 right, bit 2 other) and the
    // modifier keys held (the class-side modifierFlags), as the last dispatched event left them.
    static NSPoint mouseLocation();
    static std::uint64_t pressedMouseButtons();
    static NSEventModifierFlags currentModifierFlags();
    // Records the input state an event implies; the application calls it for every event it dispatches.
    static void noteInputState(const NSEvent&);
    static void setMouseLocation(NSPoint);
    // Forgets monitors and input state.
    static void resetForTesting();

private:
    Options m_options;
    std::weak_ptr<NSWindow> m_window;
};

using NSEventRef = std::shared_ptr<NSEvent>;
