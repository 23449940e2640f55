/*
 * Answers which text a virtual key types, and which key types a character, from one fixed table
 * per layout indexed by key code. The U.S. table is built from scratch and the German one is a
 * copy of it with some keys replaced, so a change to the first also reaches the second. Each table
 * is built on first use and not altered afterwards.
 */
#include "UCKeyboardLayout.h"

#include <unicode/utf8.h>

namespace {

using Keys = std::array<std::string, 128>;

// Codes that are not assigned here keep an empty string, which means that the key types nothing.
Keys usKeys()
{
    Keys keys;
    // The main block, key codes 0 to 50 (10 is the ISO key beside the left Shift).
    const char* const main[] = { "a", "s", "d", "f", "h", "g", "z", "x", "c", "v", "§", "b", "q", "w", "e", "r", "y",
        "t", "1", "2", "3", "4", "6", "5", "=", "9", "7", "-", "8", "0", "]", "o", "u", "[", "i", "p", "\r", "l", "j",
        "'", "k", ";", "\\", ",", "/", "n", "m", ".", "\t", " ", "`" };
    // The position in the list is the key code, so an entry added or dropped in the middle would
    // shift all those after it.
    for (std::size_t code = 0; code < std::size(main); ++code)
        keys[code] = main[code];
    keys[51] = "\x08"; // Delete
    keys[53] = "\x1b"; // Escape
    // The numeric keypad.
    const std::pair<int, const char*> keypad[] = { { 65, "." }, { 67, "*" }, { 69, "+" }, { 71, "\x1b" }, { 75, "/" },
        { 76, "\x03" }, { 78, "-" }, { 81, "=" }, { 82, "0" }, { 83, "1" }, { 84, "2" }, { 85, "3" }, { 86, "4" },
        { 87, "5" }, { 88, "6" }, { 89, "7" }, { 91, "8" }, { 92, "9" } };
    for (auto& [code, text] : keypad)
        keys[code] = text;
    // Function keys type the function-key control character; the navigation keys their own.
    for (int code : { 64, 79, 80, 90, 96, 97, 98, 99, 100, 101, 103, 105, 106, 107, 109, 111, 113, 118, 120, 122 })
        keys[code] = "\x10";
    const std::pair<int, const char*> navigation[]
        = { { 114, "\x05" }, { 115, "\x01" }, { 116, "\x0b" }, { 117, "\x7f" }, { 119, "\x04" }, { 121, "\x0c" },
              { 123, "\x1c" }, { 124, "\x1d" }, { 125, "\x1f" }, { 126, "\x1e" } };
    for (auto& [code, text] : navigation)
        keys[code] = text;
    return keys;
}

Keys germanKeys()
{
    // Keys not named below type as on the U.S. layout. Codes 6 and 16 swap z and y.
    Keys keys = usKeys();
    const std::pair<int, const char*> changes[] = { { 6, "y" }, { 16, "z" }, { 10, "^" }, { 50, "<" }, { 24, "´" },
        { 27, "ß" }, { 30, "+" }, { 33, "ü" }, { 39, "ä" }, { 41, "ö" }, { 42, "#" }, { 44, "-" }, { 65, "," } };
    for (auto& [code, text] : changes)
        keys[code] = text;
    return keys;
}

} // namespace

UCKeyboardLayout::UCKeyboardLayout(std::string identifier, std::array<std::string, kKeyCount> keys)
    : m_identifier(std::move(identifier))
    , m_keys(std::move(keys))
{
}

const UCKeyboardLayout& UCKeyboardLayout::us()
{
    // The object is never deleted, so references to it stay valid until the process ends.
    static const UCKeyboardLayout* layout = new UCKeyboardLayout("com.apple.keylayout.US", usKeys());
    return *layout;
}

const UCKeyboardLayout* UCKeyboardLayout::withIdentifier(const std::string& identifier)
{
    static const UCKeyboardLayout* german = new UCKeyboardLayout("com.apple.keylayout.German", germanKeys());
    if (identifier == us().identifier())
        return &us();
    return identifier == german->identifier() ? german : nullptr;
}

const std::string& UCKeyboardLayout::text(std::uint16_t keyCode) const
{
    // A static string, since the caller gets a reference that must outlive the call.
    static const std::string none;
    return keyCode < kKeyCount ? m_keys[keyCode] : none;
}

// Searches upwards, so the main block wins over the keypad: '1' gives 18, not 83. On the U.S.
// layout '+' gives 69, on the German one 30.
std::optional<std::uint16_t> UCKeyboardLayout::keyCodeForCharacter(char32_t character) const
{
    for (std::uint16_t code = 0; code < kKeyCount; ++code) {
        auto& text = m_keys[code];
        std::int32_t offset = 0;
        UChar32 scalar = -1;
        if (!text.empty())
            U8_NEXT(text.data(), offset, std::int32_t(text.size()), scalar);
        // The text must be exactly one code point: "ü" takes two bytes, so the offset is 2 and
        // equals the size. An empty key leaves the scalar at -1, and the test for a negative value
        // keeps it from matching the character 0xFFFFFFFF.
        if (scalar >= 0 && char32_t(scalar) == character && std::size_t(offset) == text.size())
            return code;
    }
    return std::nullopt;
}
