/*
 * Delivers global hot-key presses to installed handlers and passes hot-key registrations to the
 * session. Installing a handler or registering a key starts one shared session listener, whose
 * callback turns the payload into a stack-allocated event and offers it to the handlers in the
 * global list. Handlers read the event through the GetEvent functions. Handler and hot-key
 * references are heap objects, freed by their matching remove or unregister call.
 */
#include "CarbonEvents.h"

#include "Session.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

struct OpaqueEventRef {
    std::uint32_t eventClass;
    std::uint32_t eventKind;
    EventHotKeyID hotKeyID;
};

// Carries no state: a target serves only as a non-null token that the install and register calls
// check for.
struct OpaqueEventTargetRef { };

struct OpaqueEventHandlerRef {
    EventHandlerUPP handler;
    std::vector<EventTypeSpec> types;
    // Handed back to the handler as it was given; removing the handler does not free it.
    void* userData;
};

struct OpaqueEventHotKeyRef {
    // The number the session returned on registration, needed to name the hot key when
    // unregistering it.
    std::int64_t reference;
};

namespace {

std::vector<EventHandlerRef>& handlers()
{
    // Allocated once and not destroyed, so the list stays usable while other static objects are
    // torn down at exit.
    static auto* instance = new std::vector<EventHandlerRef>;
    return *instance;
}

void dispatchHotKey(const Dictionary& payload)
{
    auto number = [&](const char* key) {
        auto found = payload.find(key);
        // A missing or unconvertible field becomes 0 instead of dropping the event.
        return std::uint32_t(found == payload.end() ? 0 : found->second.toUInt64().value_or(0));
    };
    // The event lives on this stack frame, so a handler must not keep its EventRef after
    // returning.
    OpaqueEventRef event { kEventClassKeyboard, kEventHotKeyPressed, { number("signature"), number("identifier") } };
    // A handler may remove itself (or others) while it runs: work on a copy, skipping removed ones.
    auto snapshot = handlers();
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        auto* handler = *it;
        // The pointer is looked up in the live list before it is dereferenced, because
        // RemoveEventHandler has already deleted the handlers it took out.
        if (std::find(handlers().begin(), handlers().end(), handler) == handlers().end())
            continue;
        bool wanted = std::any_of(handler->types.begin(), handler->types.end(),
            [&](auto& type) { return type.eventClass == event.eventClass && type.eventKind == event.eventKind; });
        // Only eventNotHandledErr passes the press on to the next older handler; any other result,
        // including another error, ends the dispatch.
        if (wanted && handler->handler(nullptr, &event, handler->userData) != eventNotHandledErr)
            return;
    }
}

// Hot-key presses arrive as session events while this process has a handler or a hot key.
void listen()
{
    // The handle is kept for later calls, so presses are not delivered twice. If it comes back
    // null, the next call tries again.
    static std::shared_ptr<void> listener;
    if (!listener)
        listener = Session::addListener("hotKeyEvent", dispatchHotKey);
}

} // namespace

EventTargetRef GetEventDispatcherTarget()
{
    static OpaqueEventTargetRef target;
    return &target;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
    const EventTypeSpec* list, void* userData, EventHandlerRef* outRef)
{
    // A null list is accepted only with a count of zero; such a handler is installed but matches
    // no event.
    if (!target || !handler || (numTypes && !list))
        return paramErr;
    // The type list is copied, so the caller may release its own array once this returns.
    auto* installed
        = new OpaqueEventHandlerRef { handler, std::vector<EventTypeSpec>(list, list + numTypes), userData };
    handlers().push_back(installed);
    listen();
    if (outRef)
        *outRef = installed;
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    // The lookup compares pointers only, so null or an already removed reference yields paramErr
    // without being dereferenced.
    auto found = std::find(handlers().begin(), handlers().end(), handler);
    if (found == handlers().end())
        return paramErr;
    handlers().erase(found);
    delete handler;
    return noErr;
}

OSStatus RegisterEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID hotKeyID,
    EventTargetRef target, OptionBits, EventHotKeyRef* outRef)
{
    // Unlike a handler's, this output is required: the reference is the caller's only means of
    // unregistering the key.
    if (!target || !outRef)
        return paramErr;
    // Listening starts before the request, so a press that follows the registration at once
    // already has a receiver.
    listen();
    auto result = Session::request("hotKeyRegister",
        { { "keyCode", Value(std::uint64_t(keyCode)) }, { "modifiers", Value(std::uint64_t(modifiers)) },
            { "signature", Value(std::uint64_t(hotKeyID.signature)) },
            { "identifier", Value(std::uint64_t(hotKeyID.id)) } });
    if (!result.ok()) {
        if (result.error == "hotKeyExists")
            return eventHotKeyExistsErr;
        return result.error == "hotKeyInvalid" ? eventHotKeyInvalidErr : eventInternalErr;
    }
    // Success without an integer reference is reported as an internal error, since there would be
    // nothing to unregister by.
    auto reference = result.value.toInt64();
    if (!reference)
        return eventInternalErr;
    *outRef = new OpaqueEventHotKeyRef { *reference };
    return noErr;
}

OSStatus UnregisterEventHotKey(EventHotKeyRef hotKey)
{
    // Beyond null nothing is looked up, so the reference must come from RegisterEventHotKey and be
    // passed only once. It is freed whatever the session answers.
    if (!hotKey)
        return paramErr;
    Session::request("hotKeyUnregister", { { "reference", Value(hotKey->reference) } });
    delete hotKey;
    return noErr;
}

std::uint32_t GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
std::uint32_t GetEventKind(EventRef event) { return event ? event->eventKind : 0; }

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
    EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize, void* outData)
{
    if (!event)
        return paramErr;
    if (name != kEventParamDirectObject || desiredType != typeEventHotKeyID || event->eventClass != kEventClassKeyboard)
        return eventParameterNotFoundErr;
    if (outActualType)
        *outActualType = typeEventHotKeyID;
    // Type and size are written before the buffer is examined, so a caller can pass a null outData
    // to learn the size, 8 bytes, first. A buffer that is too small yields paramErr with the size
    // already set.
    if (outActualSize)
        *outActualSize = sizeof(EventHotKeyID);
    if (outData) {
        if (bufferSize < sizeof(EventHotKeyID))
            return paramErr;
        std::memcpy(outData, &event->hotKeyID, sizeof(EventHotKeyID));
    }
    return noErr;
}

OSStatus CopySymbolicHotKeys(Value* outHotKeyArray)
{
    if (!outHotKeyArray)
        return paramErr;
    auto result = Session::request("systemSetting", { { "key", Value("symbolicHotKeys") } });
    // On failure the caller's value is left as it was.
    if (!result.ok())
        return eventInternalErr;
    *outHotKeyArray = result.value;
    return noErr;
}
