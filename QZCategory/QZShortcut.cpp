/*
 * Turns a key code and a modifier mask into display text, menu text, Carbon modifier bits and
 * stored forms, and reads shortcuts back from events, dictionaries and archives. The factories all
 * end in the one constructor that masks the flags, so shortcuts from different sources compare
 * equal when key and kept modifiers match. A key's text comes from two fixed tables first and from
 * the keyboard layout last, so it can change with the layout. Equality and hash use just the code
 * and the flags, not the texts.
 */
#include "QZShortcut.h"

#include "CarbonEvents.h"
#include "NSCharacterSet.h"
#include "NSString.h"
#include "TextInputSources.h"

#include <fmt/format.h>
#include <functional>
#include <map>

namespace {

// Keys with a fixed name: the special keys and the function keys.
const std::map<std::uint16_t, std::string>& namedKeys()
{
    // Allocated once and not freed, so the returned reference stays valid even while other statics
    // are destroyed at exit.
    static const auto* names = new std::map<std::uint16_t, std::string> {
        { 36, "\u21A9\uFE0E" },
        { 48, "⇥" },
        { 49, "Space" },
        { 51, "⌫" },
        { 53, "⎋" },
        { 114, "Help" },
        { 115, "Home" },
        { 116, "PageUp" },
        { 117, "⌦" },
        { 119, "End" },
        { 121, "PageDown" },
        { 123, "←" },
        { 124, "→" },
        { 125, "↓" },
        { 126, "↑" },
        { 122, "F1" },
        { 120, "F2" },
        { 99, "F3" },
        { 118, "F4" },
        { 96, "F5" },
        { 97, "F6" },
        { 98, "F7" },
        { 100, "F8" },
        { 101, "F9" },
        { 109, "F10" },
        { 103, "F11" },
        { 111, "F12" },
        { 105, "F13" },
        { 107, "F14" },
        { 113, "F15" },
        { 106, "F16" },
        { 64, "F17" },
        { 79, "F18" },
        { 80, "F19" },
    };
    return *names;
}

// Consulted after namedKeys; the two tables share no key code, so neither hides an entry of the
// other.
const std::map<std::uint16_t, std::string>& keypadKeys()
{
    static const auto* names = new std::map<std::uint16_t, std::string> {
        { 65, "." },
        { 67, "*" },
        { 69, "+" },
        { 71, "⌧" },
        { 75, "/" },
        { 76, "⏎" },
        { 78, "-" },
        { 81, "=" },
        { 82, "0" },
        { 83, "1" },
        { 84, "2" },
        { 85, "3" },
        { 86, "4" },
        { 87, "5" },
        { 88, "6" },
        { 89, "7" },
        { 91, "8" },
        { 92, "9" },
    };
    return *names;
}

// The key's text on the current keyboard layout, upper-cased; "" when it types nothing printable.
std::string layoutName(std::uint16_t keyCode)
{
    // The ASCII-capable layout is asked for instead of the active input source, since an input
    // method can lack key layout data and would then give no names.
    auto source = TISCopyCurrentASCIICapableKeyboardLayoutInputSource();
    if (!source)
        return "";
    auto* layout = TISGetInputSourceProperty(source, kTISPropertyUnicodeKeyLayoutData);
    if (!layout)
        return "";
    std::uint32_t deadKeyState = 0;
    UniChar characters[256];
    UniCharCount length = 0;
    // Modifier state 0 asks for the plain label of the key. Without the no-dead-keys option an
    // accent key would only leave a pending state and give no character.
    auto status = UCKeyTranslate(layout, keyCode, kUCKeyActionDisplay, 0, LMGetKbdType(), kUCKeyTranslateNoDeadKeysMask,
        &deadKeyState, std::size(characters), &length, characters);
    if (status != noErr || length == 0)
        return "";
    auto text = NSString::utf8(std::u16string_view(characters, length));
    if (text.empty())
        return "";
    static const auto letters = NSCharacterSet::alphanumericCharacterSet();
    static const auto punctuation = NSCharacterSet::punctuationCharacterSet();
    static const auto symbols = NSCharacterSet::symbolCharacterSet();
    // A single character outside the three sets, such as a control code or a space, voids the
    // whole text.
    for (char32_t scalar : NSString::scalars(text)) {
        if (!letters.characterIsMember(scalar) && !punctuation.characterIsMember(scalar)
            && !symbols.characterIsMember(scalar))
            return "";
    }
    return NSString::uppercaseString(text);
}

} // namespace

// The mask drops Caps Lock and the device-dependent low bits of an event: 0x110000 (Command with
// Caps Lock) becomes 0x100000 and so equals plain Command.
QZShortcut::QZShortcut(std::uint16_t keyCode, NSEventModifierFlags modifierFlags)
    : m_keyCode(keyCode)
    , m_modifierFlags(modifierFlags & kModifierMask)
{
}

std::shared_ptr<QZShortcut> QZShortcut::withEvent(const NSEvent& event)
{
    return makeObject<QZShortcut>(event.keyCode(), event.modifierFlags());
}

std::shared_ptr<QZShortcut> QZShortcut::withJson(const std::optional<Dictionary>& json)
{
    if (!json || json->empty())
        return nullptr;
    auto keyCode = json->find("keyCode");
    auto flags = json->find("modifierFlags");
    if (keyCode == json->end() || flags == json->end())
        return nullptr;
    auto code = keyCode->second.toUInt64();
    auto modifiers = flags->second.toUInt64();
    // The range is checked before the cast, which would wrap 65572 to 36, the Return key. The
    // flags need no such check, as the constructor masks them.
    if (!code || *code > 0xFFFF || !modifiers)
        return nullptr;
    return makeObject<QZShortcut>(std::uint16_t(*code), *modifiers);
}

std::shared_ptr<QZShortcut> QZShortcut::withCoder(const NSCoder& coder)
{
    auto keyCode = coder.decodeIntegerForKey("keyCode");
    auto flags = coder.decodeInt64ForKey("modifierFlags");
    // Negative numbers are refused before the casts; flags of -1 would otherwise become a shortcut
    // with all five modifiers.
    if (keyCode < 0 || keyCode > 0xFFFF || flags < 0)
        return nullptr;
    // Masked like every other shortcut, so that a decoded one equals the one that was archived.
    return makeObject<QZShortcut>(std::uint16_t(keyCode), NSEventModifierFlags(flags));
}

// The tables win over the layout, which has nothing printable for keys such as the arrows. Code 40
// is in neither table and becomes "K" through layoutName on a US layout.
std::string QZShortcut::keyCodeString() const
{
    if (auto found = namedKeys().find(m_keyCode); found != namedKeys().end())
        return found->second;
    if (auto found = keypadKeys().find(m_keyCode); found != keypadKeys().end())
        return found->second;
    return layoutName(m_keyCode);
}

// Fixed names are returned unchanged, while keypad and layout names are lower-cased, so K gives
// "k".
std::string QZShortcut::keyCodeStringForKeyEquivalent() const
{
    if (auto found = namedKeys().find(m_keyCode); found != namedKeys().end())
        return found->second;
    return NSString::lowercaseString(keyCodeString());
}

// The Function flag passes the mask but adds no symbol here. Flags of 0xC0000 give "⌃⌥".
std::string QZShortcut::modifierFlagsString() const
{
    std::string text;
    if (m_modifierFlags & NSEventModifierFlagControl)
        text += "⌃";
    if (m_modifierFlags & NSEventModifierFlagOption)
        text += "⌥";
    if (m_modifierFlags & NSEventModifierFlagShift)
        text += "⇧";
    if (m_modifierFlags & NSEventModifierFlagCommand)
        text += "⌘";
    return text;
}

// Command with Shift, 0x120000, becomes 0x300. Function is not mapped, so two shortcuts that
// differ only in it give the same mask.
std::uint32_t QZShortcut::carbonFlags() const
{
    std::uint32_t flags = 0;
    if (m_modifierFlags & NSEventModifierFlagCommand)
        flags |= cmdKey;
    if (m_modifierFlags & NSEventModifierFlagShift)
        flags |= shiftKey;
    if (m_modifierFlags & NSEventModifierFlagOption)
        flags |= optionKey;
    if (m_modifierFlags & NSEventModifierFlagControl)
        flags |= controlKey;
    return flags;
}

void QZShortcut::encodeWithCoder(NSCoder& coder) const
{
    coder.encodeObject(Value(m_keyCode), "keyCode");
    coder.encodeObject(Value(std::uint64_t(m_modifierFlags)), "modifierFlags");
}

// The two texts are for readers of the dictionary; withJson uses the numbers alone, so a change of
// keyboard layout does not alter the shortcut read back.
Dictionary QZShortcut::toJson() const
{
    return { { "keyCode", Value(m_keyCode) }, { "modifierFlags", Value(std::uint64_t(m_modifierFlags)) },
        { "keyCodeString", Value(keyCodeString()) }, { "modifierFlagsString", Value(modifierFlagsString()) } };
}

std::shared_ptr<QZShortcut> QZShortcut::copy() const { return makeObject<QZShortcut>(m_keyCode, m_modifierFlags); }

bool QZShortcut::isEqual(const NSObjectRef& other) const
{
    // The cast gives null for an empty reference as well as for another class, so both compare
    // unequal.
    auto* shortcut = dynamic_cast<const QZShortcut*>(other.get());
    return shortcut && *shortcut == *this;
}

// Built from the same two fields as operator==, so equal shortcuts hash alike; changing one
// through its setters changes its hash.
std::size_t QZShortcut::hash() const { return std::hash<std::uint64_t> {}(m_modifierFlags) + m_keyCode; }

std::string QZShortcut::description() const
{
    return fmt::format("<QZShortcut keyCode={} modifierFlags={:#x} {}{}>", m_keyCode, m_modifierFlags,
        modifierFlagsString(), keyCodeString());
}
