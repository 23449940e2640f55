/*
 * Converts bytes to Base64 text and back, three bytes against four characters of six bits each.
 * Both directions rest on one alphabet: encoding indexes it, and decoding looks characters up in
 * an inverse table derived from it at compile time. Encoding takes any bytes, while decoding gives
 * up at the first character that does not fit. Nothing is kept between calls.
 */
#include "Base64.h"

#include <array>

namespace Base64 {

namespace {

    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    // Bytes outside the alphabet map to -1. That includes "=", so padding has to be recognised
    // before the lookup.
    constexpr std::array<int, 256> makeDecodeTable()
    {
        std::array<int, 256> table {};
        for (auto& entry : table)
            entry = -1;
        // Stops at 64 to leave out the literal's terminating NUL, which must stay invalid.
        for (int i = 0; i < 64; ++i)
            table[static_cast<unsigned char>(kAlphabet[i])] = i;
        return table;
    }

    constexpr auto kDecodeTable = makeDecodeTable();

} // namespace

std::string encode(std::string_view bytes)
{
    std::string result;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    result.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Through unsigned char, as a negative char would be sign-extended and its high bits would
    // spill into the other bytes of the block.
    auto at = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned block = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
        result += kAlphabet[(block >> 18) & 63];
        result += kAlphabet[(block >> 12) & 63];
        result += kAlphabet[(block >> 6) & 63];
        result += kAlphabet[block & 63];
    }
    std::size_t remaining = bytes.size() - i;
    // The missing low bits are zero: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    if (remaining) {
        unsigned block = at(i) << 16;
        if (remaining == 2)
            block |= at(i + 1) << 8;
        result += kAlphabet[(block >> 18) & 63];
        result += kAlphabet[(block >> 12) & 63];
        result += remaining == 2 ? kAlphabet[(block >> 6) & 63] : '=';
        result += '=';
    }
    return result;
}

std::optional<Data> decode(std::string_view text)
{
    if (text.size() % 4)
        return std::nullopt;
    // Two at most. A third "=" is looked up like any other character and refused, as in "====".
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    Data result;
    result.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        unsigned block = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int value;
            if (c == '=' && last && j >= 4 - padding)
                value = 0;
            else {
                value = kDecodeTable[static_cast<unsigned char>(c)];
                if (value < 0)
                    return std::nullopt;
            }
            block = (block << 6) | static_cast<unsigned>(value);
        }
        // "TQ==" has two padding characters, so its group yields 3 - 2 = 1 byte.
        std::size_t produced = last ? 3 - padding : 3;
        result.push_back(static_cast<std::uint8_t>(block >> 16));
        if (produced > 1)
            result.push_back(static_cast<std::uint8_t>(block >> 8));
        if (produced > 2)
            result.push_back(static_cast<std::uint8_t>(block));
    }
    return result;
}

} // namespace Base64
