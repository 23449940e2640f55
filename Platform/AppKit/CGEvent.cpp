/*
 * Builds input events, reads and changes their fields, and carries them to and from the session as
 * dictionaries. The creation functions fill a shared event, callers adjust it through the
 * accessors, and CGEventPost sends its session form as a request. The constructor that takes a
 * dictionary reads the same keys back, which is also how an event is copied, so both sides must
 * agree on key names and value types. The accessors accept a null event: getters answer a zero
 * value and setters do nothing.
 */
#include "CGEvent.h"

#include "Session.h"

namespace {

// The points of one line of a scroll wheel.
constexpr std::int64_t kScrollLinePoints = 10;

// A missing key and a value that does not convert both give 0, so the caller cannot tell either
// from a stored 0.
std::int64_t integer(const Dictionary& form, const char* key)
{
    auto found = form.find(key);
    return found == form.end() ? 0 : found->second.toInt64().value_or(0);
}

} // namespace

// Each key is optional: what is absent or does not convert ends up as zero, false or an empty
// list. Without "type" the event becomes kCGEventNull, whose value is 0.
CGEvent::CGEvent(const Dictionary& form)
    : type(static_cast<CGEventType>(integer(form, "type")))
    , keyCode(integer(form, "keyCode"))
    , button(integer(form, "button"))
    , clickState(integer(form, "clickState"))
    , sourcePid(integer(form, "sourcePid"))
    , scrollDeltaAxis1(integer(form, "scrollDeltaAxis1"))
    , scrollDeltaAxis2(integer(form, "scrollDeltaAxis2"))
    , scrollPointDeltaAxis1(integer(form, "scrollPointDeltaAxis1"))
    , scrollPointDeltaAxis2(integer(form, "scrollPointDeltaAxis2"))
    , subtype(integer(form, "subtype"))
{
    if (auto found = form.find("scrollIsContinuous"); found != form.end())
        scrollIsContinuous = found->second.toBool().value_or(false);
    if (auto found = form.find("timestamp"); found != form.end())
        timestamp = found->second.toDouble().value_or(0);
    if (auto found = form.find("pressure"); found != form.end())
        pressure = found->second.toBool().value_or(false);
    // Anything but an array leaves the touches empty. Inside the array, entries that are not
    // dictionaries are skipped and the rest keep their order.
    if (auto found = form.find("touches"); found != form.end() && found->second.array()) {
        for (auto& touch : *found->second.array()) {
            auto* entry = touch.dictionary();
            if (!entry)
                continue;
            // The counterpart of integer() for fractional positions, with the same fallback to
            // zero.
            auto real = [&](const char* key) {
                auto value = entry->find(key);
                return value == entry->end() ? 0.0 : value->second.toDouble().value_or(0);
            };
            touches.push_back({ integer(*entry, "identity"), real("x"), real("y"),
                static_cast<std::uint32_t>(integer(*entry, "phase")) });
        }
    }
    if (auto found = form.find("flags"); found != form.end())
        flags = found->second.toUInt64().value_or(0);
    if (auto found = form.find("location"); found != form.end()) {
        // X and Y are looked up separately, so a location with just one of them keeps 0 for the
        // other.
        if (auto* x = found->second.find("X"))
            location.x = x->toDouble().value_or(0);
        if (auto* y = found->second.find("Y"))
            location.y = y->toDouble().value_or(0);
    }
}

std::shared_ptr<CGEvent> CGEvent::scrollWheel(
    CGPoint location, CGScrollEventUnit units, std::int32_t vertical, std::int32_t horizontal)
{
    auto event = std::make_shared<CGEvent>();
    event->type = kCGEventScrollWheel;
    event->location = location;
    bool lines = units == kCGScrollEventUnitLine;
    event->scrollIsContinuous = !lines;
    // Integer division drops what is less than a whole line, towards zero: 25 pixels give 2 lines
    // and 25 points, -9 pixels give 0 lines and -9 points.
    event->scrollDeltaAxis1 = lines ? vertical : vertical / kScrollLinePoints;
    event->scrollDeltaAxis2 = lines ? horizontal : horizontal / kScrollLinePoints;
    // Widened before the multiplication, so that a large line count cannot overflow 32 bits; 3
    // lines give 30 points.
    event->scrollPointDeltaAxis1 = lines ? std::int64_t(vertical) * kScrollLinePoints : vertical;
    event->scrollPointDeltaAxis2 = lines ? std::int64_t(horizontal) * kScrollLinePoints : horizontal;
    return event;
}

Dictionary CGEvent::sessionForm() const
{
    // These keys are written for every type, zeros included. The type goes out as a signed and the
    // flags as an unsigned 64-bit integer, matching toInt64 and toUInt64 in the constructor.
    Dictionary form { { "type", Value(std::int64_t(type)) }, { "flags", Value(std::uint64_t(flags)) },
        { "location", Value(Dictionary { { "X", Value(location.x) }, { "Y", Value(location.y) } }) },
        { "keyCode", Value(keyCode) }, { "button", Value(button) }, { "clickState", Value(clickState) },
        { "sourcePid", Value(sourcePid) } };
    if (type == kCGEventScrollWheel) {
        form["scrollDeltaAxis1"] = Value(scrollDeltaAxis1);
        form["scrollDeltaAxis2"] = Value(scrollDeltaAxis2);
        form["scrollPointDeltaAxis1"] = Value(scrollPointDeltaAxis1);
        form["scrollPointDeltaAxis2"] = Value(scrollPointDeltaAxis2);
        form["scrollIsContinuous"] = Value(scrollIsContinuous);
    }
    if (type == kCGEventGesture) {
        Array list;
        for (auto& touch : touches)
            list.push_back(Value(Dictionary { { "identity", Value(touch.identity) }, { "x", Value(touch.x) },
                { "y", Value(touch.y) }, { "phase", Value(std::int64_t(touch.phase)) } }));
        form["subtype"] = Value(subtype);
        form["timestamp"] = Value(timestamp);
        form["pressure"] = Value(pressure);
        form["touches"] = Value(list);
    }
    return form;
}

// Makes a session request on each call. If it fails, the event is still returned, at location (0,
// 0).
CGEventRef CGEventCreate(CGEventSourceRef)
{
    auto event = std::make_shared<CGEvent>();
    auto pointer = Session::request("pointer");
    if (pointer.ok()) {
        if (auto* x = pointer.value.find("X"))
            event->location.x = x->toDouble().value_or(0);
        if (auto* y = pointer.value.find("Y"))
            event->location.y = y->toDouble().value_or(0);
    }
    return event;
}

// Location and flags stay zero here, so a key press with modifiers needs CGEventSetFlags before it
// is posted.
CGEventRef CGEventCreateKeyboardEvent(CGEventSourceRef, CGKeyCode key, bool keyDown)
{
    auto event = std::make_shared<CGEvent>();
    event->type = keyDown ? kCGEventKeyDown : kCGEventKeyUp;
    event->keyCode = key;
    return event;
}

CGEventRef CGEventCreateMouseEvent(CGEventSourceRef, CGEventType type, CGPoint location, CGMouseButton button)
{
    auto event = std::make_shared<CGEvent>();
    event->type = type;
    event->location = location;
    event->button = button;
    // A single click unless the caller says otherwise; for the second press of a double click, set
    // kCGMouseEventClickState to 2.
    event->clickState = 1;
    return event;
}

CGEventRef CGEventCreateScrollWheelEvent(CGEventSourceRef source, CGScrollEventUnit units, std::uint32_t wheelCount,
    std::int32_t wheel1, std::int32_t wheel2)
{
    auto location = CGEventCreate(source)->location;
    // A wheel beyond wheelCount stays still whatever its argument: with a count of 1, a wheel2 of
    // 5 is passed on as 0.
    return CGEvent::scrollWheel(location, units, wheelCount >= 1 ? wheel1 : 0, wheelCount >= 2 ? wheel2 : 0);
}

CGEventRef CGEventCreateCopy(const CGEventRef& event)
{
    // The round trip through the session form gives an independent object holding what sessionForm
    // writes for the event's type.
    return event ? std::make_shared<CGEvent>(event->sessionForm()) : nullptr;
}

CGEventType CGEventGetType(const CGEventRef& event) { return event ? event->type : kCGEventNull; }
// The type also decides which keys sessionForm writes, so changing it changes what a later post or
// copy carries.
void CGEventSetType(const CGEventRef& event, CGEventType type)
{
    if (event)
        event->type = type;
}
CGEventFlags CGEventGetFlags(const CGEventRef& event) { return event ? event->flags : 0; }
void CGEventSetFlags(const CGEventRef& event, CGEventFlags flags)
{
    if (event)
        event->flags = flags;
}
CGPoint CGEventGetLocation(const CGEventRef& event) { return event ? event->location : CGPoint {}; }
void CGEventSetLocation(const CGEventRef& event, CGPoint location)
{
    if (event)
        event->location = location;
}

namespace {

// The member that holds an integer field; nullptr for the continuity flag and unknown fields.
std::int64_t CGEvent::*integerMember(CGEventField field)
{
    // Getter and setter share this table, so a new integer field needs its case only here. There
    // is no default label, which lets a compiler warn about an enumerator left out.
    switch (field) {
    case kCGMouseEventClickState:
        return &CGEvent::clickState;
    case kCGMouseEventButtonNumber:
        return &CGEvent::button;
    case kCGKeyboardEventKeycode:
        return &CGEvent::keyCode;
    case kCGEventSourceUnixProcessID:
        return &CGEvent::sourcePid;
    case kCGScrollWheelEventDeltaAxis1:
        return &CGEvent::scrollDeltaAxis1;
    case kCGScrollWheelEventDeltaAxis2:
        return &CGEvent::scrollDeltaAxis2;
    case kCGScrollWheelEventPointDeltaAxis1:
        return &CGEvent::scrollPointDeltaAxis1;
    case kCGScrollWheelEventPointDeltaAxis2:
        return &CGEvent::scrollPointDeltaAxis2;
    // A bool cannot be reached through a pointer to a 64-bit integer member, so getter and setter
    // deal with this field before they call here.
    case kCGScrollWheelEventIsContinuous:
        return nullptr;
    }
    return nullptr;
}

} // namespace

std::int64_t CGEventGetIntegerValueField(const CGEventRef& event, CGEventField field)
{
    if (!event)
        return 0;
    if (field == kCGScrollWheelEventIsContinuous)
        return event->scrollIsContinuous ? 1 : 0;
    auto member = integerMember(field);
    return member ? (*event).*member : 0;
}

// Writes one member and leaves related ones alone: setting a line distance does not recompute the
// point distance. Unknown fields are ignored.
void CGEventSetIntegerValueField(const CGEventRef& event, CGEventField field, std::int64_t value)
{
    if (!event)
        return;
    if (field == kCGScrollWheelEventIsContinuous)
        event->scrollIsContinuous = value != 0;
    else if (auto member = integerMember(field))
        (*event).*member = value;
}

// The tap location plays no part, and the request's result is dropped, so the caller does not
// learn whether posting succeeded. A null event sends nothing.
void CGEventPost(CGEventTapLocation, const CGEventRef& event)
{
    if (event)
        Session::request("postEvent", { { "event", Value(event->sessionForm()) } });
}
