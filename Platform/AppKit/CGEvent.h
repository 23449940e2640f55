#pragma once

#include "CGGeometry.h"
#include "NSObject.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <vector>

using CGEventFlags = std::uint64_t;
inline constexpr CGEventFlags kCGEventFlagMaskAlphaShift = 0x10000;
inline constexpr CGEventFlags kCGEventFlagMaskShift = 0x20000;
inline constexpr CGEventFlags kCGEventFlagMaskControl = 0x40000;
inline constexpr CGEventFlags kCGEventFlagMaskAlternate = 0x80000;
inline constexpr CGEventFlags kCGEventFlagMaskCommand = 0x100000;
inline constexpr CGEventFlags kCGEventFlagMaskNumericPad = 0x200000;
inline constexpr CGEventFlags kCGEventFlagMaskHelp = 0x400000;
inline constexpr CGEventFlags kCGEventFlagMaskSecondaryFn = 0x800000;
inline constexpr CGEventFlags kCGEventFlagMaskNonCoalesced = 0x100;

enum CGEventType : std::uint32_t {
    kCGEventNull = 0,
    kCGEventLeftMouseDown = 1,
    kCGEventLeftMouseUp = 2,
    kCGEventRightMouseDown = 3,
    kCGEventRightMouseUp = 4,
    kCGEventMouseMoved = 5,
    kCGEventLeftMouseDragged = 6,
    kCGEventRightMouseDragged = 7,
    kCGEventKeyDown = 10,
    kCGEventKeyUp = 11,
    kCGEventFlagsChanged = 12,
    kCGEventScrollWheel = 22,
    kCGEventOtherMouseDown = 25,
    kCGEventOtherMouseUp = 26,
    kCGEventOtherMouseDragged = 27,
    // The trackpad's gesture events; a force-click's pressure changes are gesture events too.
    kCGEventGesture = 29,
    kCGEventTapDisabledByTimeout = 0xFFFFFFFE,
    kCGEventTapDisabledByUserInput = 0xFFFFFFFF,
};

using CGEventMask = std::uint64_t;
constexpr CGEventMask CGEventMaskBit(CGEventType type) { return type < 64 ? CGEventMask(1) << type : 0; }

using CGKeyCode = std::uint16_t;
enum CGMouseButton : std::uint32_t { kCGMouseButtonLeft = 0, kCGMouseButtonRight = 1, kCGMouseButtonCenter = 2 };
enum CGEventTapLocation : std::uint32_t { kCGHIDEventTap = 0, kCGSessionEventTap = 1, kCGAnnotatedSessionEventTap = 2 };
enum CGEventField : std::uint32_t {
    kCGMouseEventClickState = 1,
    kCGMouseEventButtonNumber = 3,
    kCGKeyboardEventKeycode = 9,
    // Scroll-wheel distances in lines: axis 1 vertical (positive: up, towards the document's top), axis 2
    // horizontal (positive: left).
    kCGScrollWheelEventDeltaAxis1 = 11,
    kCGScrollWheelEventDeltaAxis2 = 12,
    kCGEventSourceUnixProcessID = 41,
    // 1 for a device that scrolls by pixels (a trackpad), 0 for a wheel that scrolls by lines.
    kCGScrollWheelEventIsContinuous = 88,
    // The same distances in pixels (points).
    kCGScrollWheelEventPointDeltaAxis1 = 96,
    kCGScrollWheelEventPointDeltaAxis2 = 97,
};
enum CGScrollEventUnit : std::uint32_t { kCGScrollEventUnitPixel = 0, kCGScrollEventUnitLine = 1 };

// A finger on the trackpad in a gesture event: identity, position across the trackpad (0 to 1) and phase
// (NSTouchPhase bits).
struct CGEventTouch {
    std::int64_t identity { 0 };
    double x { 0 };
    double y { 0 };
    std::uint32_t phase { 0 };
};

// One input event: a type, modifier flags, a location in global coordinates (origin at the top left),
// integer fields (key code, button, click state, the posting process), for scroll-wheel events the distances
// in lines and in points on both axes and whether they are continuous, and, for gesture events, a subtype, a
// timestamp in seconds, whether it reports pressure, and the touches. Its session form is a dictionary
// ("type", "flags", "location", "keyCode", "button", "clickState", "sourcePid", "scrollDeltaAxis1",
// "scrollDeltaAxis2", "scrollPointDeltaAxis1", "scrollPointDeltaAxis2", "scrollIsContinuous", "subtype",
// "timestamp", "pressure", "touches"). Not thread-safe.
class CGEvent : public NSObject {
public:
    CGEvent() = default;
    explicit CGEvent(const Dictionary& sessionForm);
    // A scroll-wheel event at the location (as CGEventCreateScrollWheelEvent makes it, both wheels moved).
    static std::shared_ptr<CGEvent> scrollWheel(
        CGPoint location, CGScrollEventUnit, std::int32_t vertical, std::int32_t horizontal = 0);

    Dictionary sessionForm() const;

    CGEventType type { kCGEventNull };
    CGEventFlags flags { 0 };
    CGPoint location {};
    std::int64_t keyCode { 0 };
    std::int64_t button { 0 };
    std::int64_t clickState { 0 };
    std::int64_t sourcePid { 0 };
    std::int64_t scrollDeltaAxis1 { 0 };
    std::int64_t scrollDeltaAxis2 { 0 };
    std::int64_t scrollPointDeltaAxis1 { 0 };
    std::int64_t scrollPointDeltaAxis2 { 0 };
    bool scrollIsContinuous { false };
    std::int64_t subtype { 0 };
    double timestamp { 0 };
    bool pressure { false };
    std::vector<CGEventTouch> touches;
};

using CGEventRef = std::shared_ptr<CGEvent>;
using CGEventSourceRef = void*;

// A null event at the pointer's current location.
CGEventRef CGEventCreate(CGEventSourceRef source);
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef source, CGKeyCode key, bool keyDown);
CGEventRef CGEventCreateMouseEvent(CGEventSourceRef source, CGEventType type, CGPoint location, CGMouseButton button);
// A scroll-wheel event at the pointer's current location, moving the wheels (1 vertical, 2 horizontal; as many as
// wheelCount says, the others stay still) by the distances in the units. Either unit fills both the line and the
// point fields, a line counting as ten points; pixels make a continuous event.
CGEventRef CGEventCreateScrollWheelEvent(CGEventSourceRef source, CGScrollEventUnit units, std::uint32_t wheelCount,
    std::int32_t wheel1, std::int32_t wheel2 = 0);
CGEventRef CGEventCreateCopy(const CGEventRef& event);
CGEventType CGEventGetType(const CGEventRef& event);
void CGEventSetType(const CGEventRef& event, CGEventType type);
CGEventFlags CGEventGetFlags(const CGEventRef& event);
void CGEventSetFlags(const CGEventRef& event, CGEventFlags flags);
CGPoint CGEventGetLocation(const CGEventRef& event);
void CGEventSetLocation(const CGEventRef& event, CGPoint location);
std::int64_t CGEventGetIntegerValueField(const CGEventRef& event, CGEventField field);
void CGEventSetIntegerValueField(const CGEventRef& event, CGEventField field, std::int64_t value);
// Sends the event into the session's event stream: through the event taps, then to the frontmost
// application (keys) or the window under the pointer (mouse).
void CGEventPost(CGEventTapLocation location, const CGEventRef& event);
