#pragma once

#include "Value.h"

#include <cstddef>
#include <cstdint>

// The Carbon event manager's global hot keys, served by the session's window server: a registration holds
// the key and modifiers for this process, and a press of them anywhere in the session (the user's or one
// posted with CGEventPost) reaches the handlers installed on the dispatcher target as a hot-key-pressed
// event, on the main run loop. Main thread.

using OSStatus = std::int32_t;
using ItemCount = std::size_t;
using ByteCount = std::size_t;
using OptionBits = std::uint32_t;
using EventParamName = std::uint32_t;
using EventParamType = std::uint32_t;

inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus eventParameterNotFoundErr = -9870;
inline constexpr OSStatus eventNotHandledErr = -9874;
inline constexpr OSStatus eventHotKeyExistsErr = -9878;
inline constexpr OSStatus eventHotKeyInvalidErr = -9879;
// The window server cannot be reached.
inline constexpr OSStatus eventInternalErr = -9868;

inline constexpr std::uint32_t kEventClassKeyboard = 0x6B657962; // 'keyb'
inline constexpr std::uint32_t kEventHotKeyPressed = 5;
inline constexpr EventParamName kEventParamDirectObject = 0x2D2D2D2D; // '----'
inline constexpr EventParamType typeEventHotKeyID = 0x686B6964; // 'hkid'

// Modifier bits of a hot key.
inline constexpr std::uint32_t cmdKey = 0x0100;
inline constexpr std::uint32_t shiftKey = 0x0200;
inline constexpr std::uint32_t optionKey = 0x0800;
inline constexpr std::uint32_t controlKey = 0x1000;

struct EventTypeSpec {
    std::uint32_t eventClass;
    std::uint32_t eventKind;
};

struct EventHotKeyID {
    std::uint32_t signature;
    std::uint32_t id;
};

struct OpaqueEventRef;
struct OpaqueEventTargetRef;
struct OpaqueEventHandlerRef;
struct OpaqueEventHandlerCallRef;
struct OpaqueEventHotKeyRef;
using EventRef = OpaqueEventRef*;
using EventTargetRef = OpaqueEventTargetRef*;
using EventHandlerRef = OpaqueEventHandlerRef*;
using EventHandlerCallRef = OpaqueEventHandlerCallRef*;
using EventHotKeyRef = OpaqueEventHotKeyRef*;
using EventHandlerUPP = OSStatus (*)(EventHandlerCallRef, EventRef, void* userData);

EventTargetRef GetEventDispatcherTarget();
// Handlers are called newest first until one answers anything but eventNotHandledErr.
OSStatus InstallEventHandler(EventTargetRef, EventHandlerUPP, ItemCount numTypes, const EventTypeSpec* list,
    void* userData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef);

// eventHotKeyExistsErr when a process of the session holds the combination already, eventHotKeyInvalidErr
// when the window server refuses it.
OSStatus RegisterEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers, EventHotKeyID, EventTargetRef,
    OptionBits options, EventHotKeyRef* outRef);
OSStatus UnregisterEventHotKey(EventHotKeyRef);

std::uint32_t GetEventClass(EventRef);
std::uint32_t GetEventKind(EventRef);
// The hot-key event's one parameter: kEventParamDirectObject of typeEventHotKeyID.
OSStatus GetEventParameter(EventRef, EventParamName, EventParamType desiredType, EventParamType* outActualType,
    ByteCount bufferSize, ByteCount* outActualSize, void* outData);

// The system's own shortcuts: an array of dictionaries ("kHISymbolicHotKeyCode",
// "kHISymbolicHotKeyModifiers", "kHISymbolicHotKeyEnabled"), as the session's settings hold them.
OSStatus CopySymbolicHotKeys(Value* outHotKeyArray);
