/*
 * Keeps the table of global hot keys and the keyboard settings beside it. registerHotKey checks a
 * combination against the system version and the other connections' entries before adding it, and
 * pressedBy later translates a key event's flags into the same modifier bits to find the entry it
 * triggers. Entries leave through unregisterHotKey or, for a whole connection, disconnect. The
 * version set through setSetting feeds back into which combinations registerHotKey accepts.
 */
#include "SessionHotKeys.h"

#include "NSProcessInfo.h"

#include <algorithm>

namespace {

constexpr std::int64_t kKeyDown = 10;

constexpr const char* kSystemVersion = "systemVersion";
constexpr const char* kKeyboardLayout = "keyboardLayout";
constexpr const char* kSymbolicHotKeys = "symbolicHotKeys";

// A missing key, a value that is no unsigned integer and one over 32 bits all give nullopt, so
// 0x100000000 is refused and not cut down to 0.
std::optional<std::uint32_t> field(const Dictionary& arguments, const char* key)
{
    auto found = arguments.find(key);
    auto value = found == arguments.end() ? std::nullopt : found->second.toUInt64();
    if (!value || *value > 0xFFFFFFFFu)
        return std::nullopt;
    return std::uint32_t(*value);
}

Value symbolicHotKey(std::int64_t code, std::uint64_t modifiers, bool enabled)
{
    return Dictionary { { "kHISymbolicHotKeyCode", Value(code) }, { "kHISymbolicHotKeyModifiers", Value(modifiers) },
        { "kHISymbolicHotKeyEnabled", Value(enabled) } };
}

// The system's own shortcuts as a fresh account has them.
Array defaultSymbolicHotKeys()
{
    using H = SessionHotKeys;
    // Each entry holds a key code, modifiers in the event manager's bits and whether it is
    // switched on; Command with Option is 0x0900. Shortcuts that are off stay listed with false.
    return {
        symbolicHotKey(49, H::kCommand, true), // Spotlight
        symbolicHotKey(49, H::kCommand | H::kOption, true), // Finder search window
        symbolicHotKey(49, H::kControl, true), // previous input source
        symbolicHotKey(49, H::kControl | H::kOption, false), // next input source
        symbolicHotKey(20, H::kCommand | H::kShift, true), // screenshot
        symbolicHotKey(21, H::kCommand | H::kShift, true), // screenshot of an area
        symbolicHotKey(23, H::kCommand | H::kShift, true), // screenshot options
        symbolicHotKey(126, H::kControl, true), // Mission Control
        symbolicHotKey(125, H::kControl, true), // application windows
        symbolicHotKey(103, 0, true), // show desktop (F11)
        symbolicHotKey(120, H::kControl, false), // focus the menu bar
    };
}

// Carbon modifier bits of an event's flags.
std::uint32_t carbonModifiers(std::uint64_t flags)
{
    // Other flag bits are dropped, so they cannot spoil the exact comparison in pressedBy. Flags
    // 0x120000 become kCommand | kShift, 0x0300.
    std::uint32_t modifiers = 0;
    if (flags & 0x100000)
        modifiers |= SessionHotKeys::kCommand;
    if (flags & 0x20000)
        modifiers |= SessionHotKeys::kShift;
    if (flags & 0x80000)
        modifiers |= SessionHotKeys::kOption;
    if (flags & 0x40000)
        modifiers |= SessionHotKeys::kControl;
    return modifiers;
}

} // namespace

SessionHotKeys::SessionHotKeys(std::string systemVersion)
    : m_systemVersion(std::move(systemVersion))
    , m_keyboardLayout("com.apple.keylayout.US")
    , m_symbolicHotKeys(defaultSymbolicHotKeys())
{
}

// Parsed at each call because setSetting can change the version. 15.2 gives true; 15.3, 14.7 and
// text that does not parse give false.
bool SessionHotKeys::rejectsOptionOnly() const
{
    auto version = parseOperatingSystemVersion(m_systemVersion);
    return version && version->majorVersion == 15 && version->minorVersion < 3;
}

SessionResult SessionHotKeys::registerHotKey(std::uint64_t connection, const Dictionary& arguments)
{
    auto keyCode = field(arguments, "keyCode");
    auto modifiers = field(arguments, "modifiers");
    // Key codes must fit 16 bits, while modifiers may use all 32.
    if (!keyCode || !modifiers || *keyCode > 0xFFFF)
        return SessionResult::failure("hotKeyInvalid");
    // Shift is masked out first, so Option (0x0800) and Option with Shift (0x0A00) are both
    // refused, while Command with Option (0x0900) goes through.
    if ((*modifiers & ~kShift) == kOption && rejectsOptionOnly())
        return SessionResult::failure("hotKeyInvalid");
    // The connection's own entries do not count, so a process may register the same combination
    // twice.
    bool taken = std::any_of(m_registrations.begin(), m_registrations.end(),
        [&](auto& r) { return r.keyCode == *keyCode && r.modifiers == *modifiers && r.connection != connection; });
    if (taken)
        return SessionResult::failure("hotKeyExists");
    // A reference is drawn only after the checks, so a refusal uses none up, and ended references
    // are not handed out again. A missing or oversized signature or identifier becomes 0.
    Registration registration { m_nextReference++, connection, *keyCode, *modifiers,
        field(arguments, "signature").value_or(0), field(arguments, "identifier").value_or(0) };
    m_registrations.push_back(registration);
    return { Value(registration.reference), {} };
}

SessionResult SessionHotKeys::unregisterHotKey(std::uint64_t connection, const Dictionary& arguments)
{
    auto found = arguments.find("reference");
    auto reference = found == arguments.end() ? std::nullopt : found->second.toInt64();
    // The connection must match as well, so another process's reference fails exactly like an
    // unknown one. A missing or non-integer reference erases nothing.
    auto count = std::erase_if(
        m_registrations, [&](auto& r) { return reference && r.reference == *reference && r.connection == connection; });
    return count ? SessionResult {} : SessionResult::failure("noSuchHotKey");
}

// Frees the connection's combinations; entries left behind would keep answering "hotKeyExists" to
// everyone else.
void SessionHotKeys::disconnect(std::uint64_t connection)
{
    std::erase_if(m_registrations, [&](auto& r) { return r.connection == connection; });
}

// The result points into m_registrations, so it holds only until the next registration,
// unregistration or disconnect.
const SessionHotKeys::Registration* SessionHotKeys::pressedBy(const Dictionary& event) const
{
    auto type = event.find("type");
    if (type == event.end() || type->second.toInt64() != kKeyDown)
        return nullptr;
    auto keyCode = event.find("keyCode");
    auto flags = event.find("flags");
    auto code = keyCode == event.end() ? std::nullopt : keyCode->second.toInt64();
    // Missing flags count as no modifiers, whereas a missing key code matches nothing.
    auto modifiers = carbonModifiers(flags == event.end() ? 0 : flags->second.toUInt64().value_or(0));
    // A process that registered the combination twice holds both until it ends one: the newest answers.
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
        // Modifiers must be equal, not merely contained: pressing Command with Shift does not
        // trigger an entry for Command alone.
        if (code && it->keyCode == *code && it->modifiers == modifiers)
            return &*it;
    }
    return nullptr;
}

SessionResult SessionHotKeys::setting(const Dictionary& arguments) const
{
    auto found = arguments.find("key");
    auto key = found == arguments.end() ? std::nullopt : found->second.toString();
    // A missing or non-text key is an empty optional, which equals none of the names and ends in
    // "unknownSetting".
    if (key == kSystemVersion)
        return { Value(m_systemVersion), {} };
    if (key == kKeyboardLayout)
        return { Value(m_keyboardLayout), {} };
    if (key == kSymbolicHotKeys)
        return { Value(m_symbolicHotKeys), {} };
    return SessionResult::failure("unknownSetting");
}

SessionResult SessionHotKeys::setSetting(const Dictionary& arguments)
{
    auto keyFound = arguments.find("key");
    auto valueFound = arguments.find("value");
    auto key = keyFound == arguments.end() ? std::nullopt : keyFound->second.toString();
    if (!key || valueFound == arguments.end())
        return SessionResult::failure("missingValue");
    auto& value = valueFound->second;
    if (key == kSystemVersion) {
        auto version = value.toString();
        // Parsed before it is stored, so a bad version leaves the old one in place. A new version
        // affects later registrations only; those already held are not checked again.
        if (!version || !parseOperatingSystemVersion(*version))
            return SessionResult::failure("badValue");
        m_systemVersion = *version;
        return {};
    }
    if (key == kKeyboardLayout) {
        auto layout = value.toString();
        if (!layout)
            return SessionResult::failure("badValue");
        m_keyboardLayout = *layout;
        return {};
    }
    if (key == kSymbolicHotKeys) {
        // Only the outer type is checked. The new array replaces the whole list and is not merged
        // with the defaults.
        if (!value.array())
            return SessionResult::failure("badValue");
        m_symbolicHotKeys = *value.array();
        return {};
    }
    return SessionResult::failure("unknownSetting");
}
