#pragma once

#include "Value.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

// The pieces of the binary property-list form ("bplist00") that its writers share: the header, object
// markers, scalars, the offset table with the trailer, and the output they are appended to.
namespace BinaryPropertyListForm {

constexpr std::string_view kHeader = "bplist00";
constexpr std::uint8_t kArrayType = 0xA0;
constexpr std::uint8_t kDictionaryType = 0xD0;

// The fewest of 1, 2, 4 or 8 bytes that hold the value.
inline std::size_t bytesFor(std::uint64_t value)
{
    return value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
}

// Writes the number at `at` and returns the end of what it wrote.
inline std::uint8_t* putBigEndian(std::uint8_t* at, std::uint64_t value, std::size_t size)
{
    switch (size) {
    case 1:
        *at = static_cast<std::uint8_t>(value);
        return at + 1;
    case 2: {
        auto swapped = __builtin_bswap16(static_cast<std::uint16_t>(value));
        std::memcpy(at, &swapped, 2);
        return at + 2;
    }
    case 4: {
        auto swapped = __builtin_bswap32(static_cast<std::uint32_t>(value));
        std::memcpy(at, &swapped, 4);
        return at + 4;
    }
    case 8: {
        auto swapped = __builtin_bswap64(value);
        std::memcpy(at, &swapped, 8);
        return at + 8;
    }
    default:
        for (std::size_t i = size; i-- > 0;)
            *at++ = static_cast<std::uint8_t>(value >> (i * 8));
        return at;
    }
}

enum class TextKind { ascii, other, holdingNul };
inline TextKind textKind(std::string_view text)
{
    constexpr std::uint64_t kLow = 0x0101010101010101, kHigh = 0x8080808080808080;
    std::uint64_t high = 0;
    std::size_t i = 0;
    // Eight bytes at a time: a word holds a zero byte when (w - kLow) & ~w & kHigh is not zero.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if ((word - kLow) & ~word & kHigh)
            return TextKind::holdingNul;
        high |= word;
    }
    for (; i < text.size(); ++i) {
        if (text[i] == 0)
            return TextKind::holdingNul;
        high |= static_cast<unsigned char>(text[i]);
    }
    return high & kHigh ? TextKind::other : TextKind::ascii;
}

// Whether the form holds a value of this kind as one object of its own (not a container), and the date
// within the range the library writes.
bool isWritableScalar(const Value& value);

// The bytes of a list as they are appended, optionally after a prefix left for the caller; room is made in
// steps and written through a cursor, without a vector's bookkeeping per byte.
class Output {
public:
    Output(std::size_t prefixSize, std::size_t expectedSize);

    // From the start of the list (the header), after the prefix.
    std::size_t offset() const { return m_size - m_prefixSize; }

    // At least `count` writable bytes at the end; advance() then says where the writing ended.
    std::uint8_t* room(std::size_t count)
    {
        if (m_size + count > m_bytes.size())
            grow(count);
        return m_bytes.data() + m_size;
    }
    void advance(std::uint8_t* end) { m_size = static_cast<std::size_t>(end - m_bytes.data()); }

    void byte(std::uint8_t value)
    {
        auto* at = room(1);
        *at = value;
        advance(at + 1);
    }
    void integer(std::uint64_t value);
    void real(double value);
    // ASCII as such; any other text as UTF-16, with the bytes that are no UTF-8 as surrogate escapes.
    void string(std::string_view text, TextKind kind)
    {
        // Short ASCII texts, most of a menu, without a call.
        if (kind == TextKind::ascii && text.size() < 15) {
            auto* at = room(16);
            *at++ = static_cast<std::uint8_t>(0x50 | text.size());
            for (char c : text)
                *at++ = static_cast<std::uint8_t>(c);
            advance(at);
            return;
        }
        longString(text, kind);
    }
    void string(std::string_view text) { string(text, textKind(text)); }
    // A scalar that isWritableScalar accepts.
    void scalar(const Value& value);
    // A container: its marker with `markerCount` (a dictionary's is its number of keys) and the references.
    template <typename Index>
    void container(std::uint8_t type, std::uint64_t markerCount, const Index* references, std::size_t count,
        std::size_t referenceSize)
    {
        auto* at = putMarker(room(kMarkerRoom + count * referenceSize), type, markerCount);
        for (std::size_t i = 0; i < count; ++i)
            at = putBigEndian(at, references[i], referenceSize);
        advance(at);
    }
    // The offset table (offsets from the header's start) and the trailer naming the top object.
    template <typename Offset>
    void trailer(const std::vector<Offset>& offsets, std::size_t referenceSize, std::uint64_t topObject)
    {
        std::uint64_t table = offset();
        std::size_t offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
        auto* at = room(offsets.size() * offsetSize + 32);
        for (auto entry : offsets)
            at = putBigEndian(at, entry, offsetSize);
        advance(at);
        trailerEnd(offsets.size(), offsetSize, referenceSize, topObject, table);
    }

    // The prefix and the list.
    Data take();

    // A marker and its count take at most this many bytes.
    static constexpr std::size_t kMarkerRoom = 10;
    static std::uint8_t* putInteger(std::uint8_t* at, std::uint64_t value);
    static std::uint8_t* putMarker(std::uint8_t* at, std::uint8_t type, std::uint64_t count)
    {
        if (count < 15) {
            *at++ = static_cast<std::uint8_t>(type | count);
            return at;
        }
        *at++ = static_cast<std::uint8_t>(type | 0x0F);
        return putInteger(at, count);
    }

private:
    void grow(std::size_t count);
    void longString(std::string_view text, TextKind kind);
    void trailerEnd(std::uint64_t objects, std::size_t offsetSize, std::size_t referenceSize, std::uint64_t topObject,
        std::uint64_t table);

    Data m_bytes;
    std::size_t m_size { 0 };
    std::size_t m_prefixSize { 0 };
};

} // namespace BinaryPropertyListForm
