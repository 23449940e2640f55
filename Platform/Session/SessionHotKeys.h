#pragma once

#include "SessionResult.h"

#include <cstdint>
#include <string>
#include <vector>

// The window server's global hot keys (every process's event-manager registrations) and the system's
// keyboard settings that go with them: the running system version, the current keyboard layout and the
// system's own shortcuts (its symbolic hot keys). Plain data owned by SessionState; single-threaded.
class SessionHotKeys {
public:
    struct Registration {
        std::int64_t reference { 0 };
        std::uint64_t connection { 0 };
        std::uint32_t keyCode { 0 };
        std::uint32_t modifiers { 0 };
        std::uint32_t signature { 0 };
        std::uint32_t identifier { 0 };
    };

    // The event manager's modifier bits.
    static constexpr std::uint32_t kCommand = 0x0100;
    static constexpr std::uint32_t kShift = 0x0200;
    static constexpr std::uint32_t kOption = 0x0800;
    static constexpr std::uint32_t kControl = 0x1000;

    // The version ("major.minor.patch") the system reports until a client sets another.
    explicit SessionHotKeys(std::string systemVersion);

    // { keyCode, modifiers, signature, identifier } gives the registration's reference. Refused with
    // "hotKeyExists" when another process holds the same key and modifiers, and with "hotKeyInvalid" for an
    // Option-only combination on the systems whose event manager rejects those (15.0 up to 15.3).
    SessionResult registerHotKey(std::uint64_t connection, const Dictionary& arguments);
    // { reference }: only the registering connection may end it.
    SessionResult unregisterHotKey(std::uint64_t connection, const Dictionary& arguments);
    void disconnect(std::uint64_t connection);
    // The registration that a key-down event (session form) presses, if any.
    const Registration* pressedBy(const Dictionary& event) const;

    // { key }: "systemVersion" (text), "keyboardLayout" (an input source identifier) or "symbolicHotKeys"
    // (an array of dictionaries with "kHISymbolicHotKeyCode", "kHISymbolicHotKeyModifiers" and
    // "kHISymbolicHotKeyEnabled").
    SessionResult setting(const Dictionary& arguments) const;
    // { key, value }: the value must have the setting's type (a version must read as one).
    SessionResult setSetting(const Dictionary& arguments);

private:
    bool rejectsOptionOnly() const;

    std::vector<Registration> m_registrations;
    std::int64_t m_nextReference { 1 };
    std::string m_systemVersion;
    std::string m_keyboardLayout;
    Array m_symbolicHotKeys;
};
