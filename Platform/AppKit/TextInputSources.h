#pragma once

#include "CarbonEvents.h"
#include "UCKeyboardLayout.h"

#include <memory>
#include <string>

// The keyboard input sources: the current layout is a setting of the session ("keyboardLayout"), and
// UCKeyTranslate turns a virtual key into the text it types on a layout. Any thread.

struct TISInputSource {
    std::string identifier;
    const UCKeyboardLayout* layout { nullptr };
};
using TISInputSourceRef = std::shared_ptr<TISInputSource>;
using UniChar = char16_t;
using UniCharCount = std::size_t;

inline const std::string kTISPropertyUnicodeKeyLayoutData = "TISPropertyUnicodeKeyLayoutData";

inline constexpr std::uint16_t kUCKeyActionDown = 0;
inline constexpr std::uint16_t kUCKeyActionDisplay = 3;
inline constexpr OptionBits kUCKeyTranslateNoDeadKeysMask = 1;

// The session's current layout; nullptr when the session is unreachable or names a layout that is not here.
TISInputSourceRef TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
// The layout data of the source (kTISPropertyUnicodeKeyLayoutData); nullptr for any other property.
const UCKeyboardLayout* TISGetInputSourceProperty(const TISInputSourceRef&, const std::string& propertyKey);
// The keyboard type: an ANSI keyboard.
std::uint32_t LMGetKbdType();

// The text the key types (UTF-16, at most maxStringLength units) with no modifiers held; the dead-key state
// stays 0 (no key here is a dead key). paramErr for missing arguments and for a modifier state other than 0
// (only the unmodified state is mapped here).
OSStatus UCKeyTranslate(const UCKeyboardLayout* layout, std::uint16_t virtualKeyCode, std::uint16_t keyAction,
    std::uint32_t modifierKeyState, std::uint32_t keyboardType, OptionBits keyTranslateOptions,
    std::uint32_t* deadKeyState, UniCharCount maxStringLength, UniCharCount* actualStringLength,
    UniChar unicodeString[]);
