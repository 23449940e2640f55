#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// A keyboard layout's key map: the text each virtual key types without modifiers. Two layouts exist here,
// U.S. ("com.apple.keylayout.US") and German ("com.apple.keylayout.German", QWERTZ). Immutable; any thread.
class UCKeyboardLayout {
public:
    static const UCKeyboardLayout& us();
    // nullptr for an input source identifier without a layout here.
    static const UCKeyboardLayout* withIdentifier(const std::string& identifier);

    const std::string& identifier() const { return m_identifier; }
    // The UTF-8 text the key types; "" when it types nothing (modifier keys, unknown codes).
    const std::string& text(std::uint16_t keyCode) const;
    // The key that types the character (the first in key-code order), if any.
    std::optional<std::uint16_t> keyCodeForCharacter(char32_t) const;

private:
    static constexpr std::size_t kKeyCount = 128;
    UCKeyboardLayout(std::string identifier, std::array<std::string, kKeyCount> keys);

    std::string m_identifier;
    std::array<std::string, kKeyCount> m_keys;
};
