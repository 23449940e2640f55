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
    kCGEventSourceUnixProcessID = 41,
};

// A finger on the trackpad in a gesture event: identity, position across the trackpad (0 to 1) and phase
// (NSTouchPhase bits).
struct CGEventTouch {
    std::int64_t identity { 0 };
    double x { 0 };
    double y { 0 };
    std::uint32_t phase { 0 };
};

// One input event: a type, modifier flags, a location in global coordinates (origin at the top left),
// integer fields (key code, button, click state, the posting process) and, for gesture events, a subtype,
// a timestamp in seconds, whether it reports pressure, and the touches. Its session form is a dictionary
// ("type", "flags", "location", "keyCode", "button", "clickState", "sourcePid", "subtype", "timestamp",
// "pressure", "touches"). Not thread-safe.
class CGEvent : public NSObject {
public:
    CGEvent() = default;
    explicit CGEvent(const Dictionary& sessionForm);

    Dictionary sessionForm() const;

    CGEventType type { kCGEventNull };
    CGEventFlags flags { 0 };
    CGPoint location {};
    std::int64_t keyCode { 0 };
    std::int64_t button { 0 };
    std::int64_t clickState { 0 };
    std::int64_t sourcePid { 0 };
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
