#pragma once

#include "NSCoder.h"
#include "NSEvent.h"
#include "NSObject.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One key with the modifier keys held with it: the value the shortcut component passes around and the key
// of the hot-key tables. Gives the texts a user sees (⌃⌥K), the menu key-equivalent form and the event
// manager's key code and modifier mask; survives a keyed archive and a dictionary. Main thread.
class QZShortcut : public NSObject {
public:
    // Shift, Control, Option, Command and Function: the only flags a shortcut keeps.
    static constexpr NSEventModifierFlags kModifierMask = 0x9E0000;

    QZShortcut(std::uint16_t keyCode, NSEventModifierFlags modifierFlags);
    static std::shared_ptr<QZShortcut> withEvent(const NSEvent&);
    // Nothing when the dictionary is absent or empty or "keyCode" or "modifierFlags" is missing or mistyped.
    static std::shared_ptr<QZShortcut> withJson(const std::optional<Dictionary>&);
    // Nothing when the key code lies outside 0...65535 or the flags are negative.
    static std::shared_ptr<QZShortcut> withCoder(const NSCoder&);
    static bool supportsSecureCoding() { return true; }

    std::uint16_t keyCode() const { return m_keyCode; }
    void setKeyCode(std::uint16_t keyCode) { m_keyCode = keyCode; }
    NSEventModifierFlags modifierFlags() const { return m_modifierFlags; }
    // Stored as given, without the mask.
    void setModifierFlags(NSEventModifierFlags flags) { m_modifierFlags = flags; }

    // The key's display name; "" when the key has none on the current layout.
    std::string keyCodeString() const;
    // The modifier symbols in the order Control, Option, Shift, Command.
    std::string modifierFlagsString() const;
    // The key as a menu item's key equivalent names it (small letters).
    std::string keyCodeStringForKeyEquivalent() const;
    std::uint32_t carbonKeyCode() const { return m_keyCode; }
    std::uint32_t carbonFlags() const;

    void encodeWithCoder(NSCoder&) const;
    Dictionary toJson() const;
    std::shared_ptr<QZShortcut> copy() const;

    bool isEqual(const NSObjectRef&) const;
    bool operator==(const QZShortcut& other) const
    {
        return m_keyCode == other.m_keyCode && m_modifierFlags == other.m_modifierFlags;
    }
    std::size_t hash() const;
    std::string description() const override;

private:
    std::uint16_t m_keyCode;
    NSEventModifierFlags m_modifierFlags;
};

using QZShortcutRef = std::shared_ptr<QZShortcut>;
