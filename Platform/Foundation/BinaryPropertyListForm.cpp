/*
 * Produces the bytes of single objects and of the closing trailer. The buffer is kept longer than
 * what has been written, with m_size marking the end. A writer asks room() for the most it may
 * need, writes through the pointer and passes advance() the place where it stopped. take() finally
 * trims the buffer and gives it up, so it comes last.
 */
#include "BinaryPropertyListForm.h"

#include "NSString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace BinaryPropertyListForm {

std::uint8_t* Output::putInteger(std::uint8_t* at, std::uint64_t value)
{
    // The width is a power of two and the marker's low bits hold its exponent: 300 takes two bytes
    // and becomes 0x11 0x01 0x2C. A negative number, cast to unsigned, takes eight: -1 is 0x13 and
    // eight bytes of 0xFF.
    std::size_t size = bytesFor(value);
    *at++ = static_cast<std::uint8_t>(0x10 | std::countr_zero(size));
    return putBigEndian(at, value, size);
}

bool isWritableScalar(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
    case Value::Type::Integer:
    case Value::Type::Unsigned:
    case Value::Type::Real:
    case Value::Type::String:
    case Value::Type::Data:
        return true;
    case Value::Type::Date: {
        // The whole seconds must fit in 32 signed bits. NaN fails both comparisons and is refused
        // too.
        double seconds = std::floor(value.date()->timeIntervalSinceReferenceDate);
        return seconds >= std::numeric_limits<std::int32_t>::min()
            && seconds <= std::numeric_limits<std::int32_t>::max();
    }
    default:
        return false;
    }
}

Output::Output(std::size_t prefixSize, std::size_t expectedSize)
    : m_prefixSize(prefixSize)
{
    // Leaves at least 64 bytes after the header, even when nothing is expected.
    m_bytes.resize(prefixSize + kHeader.size() + std::max<std::size_t>(expectedSize, 64));
    std::memcpy(m_bytes.data() + prefixSize, kHeader.data(), kHeader.size());
    m_size = prefixSize + kHeader.size();
}

// Doubling keeps repeated appends cheap; the other bound serves one large object: with 90 of 100
// bytes used and 500 wanted, it grows to 590 and not 200.
void Output::grow(std::size_t count) { m_bytes.resize(std::max(m_bytes.size() * 2, m_size + count)); }

void Output::integer(std::uint64_t value) { advance(putInteger(room(kMarkerRoom), value)); }

void Output::real(double value)
{
    // One marker byte and eight for the double, whatever the value.
    auto* at = room(9);
    *at++ = 0x23;
    advance(putBigEndian(at, std::bit_cast<std::uint64_t>(value), 8));
}

void Output::longString(std::string_view text, TextKind kind)
{
    if (kind == TextKind::ascii) {
        auto* at = putMarker(room(kMarkerRoom + text.size()), 0x50, text.size());
        std::memcpy(at, text.data(), text.size());
        advance(at + text.size());
        return;
    }
    // File names need not be UTF-8: their other bytes travel as surrogate escapes, which the reader undoes.
    auto units = NSString::utf16EscapingBytes(text);
    // The count is in UTF-16 units, neither bytes nor characters: an emoji outside the basic plane
    // counts as 2 and takes four bytes.
    auto* at = putMarker(room(kMarkerRoom + units.size() * 2), 0x60, units.size());
    for (char16_t unit : units)
        at = putBigEndian(at, unit, 2);
    advance(at);
}

void Output::scalar(const Value& value)
{
    switch (value.type()) {
    case Value::Type::Bool:
        byte(*value.toBool() ? 0x09 : 0x08);
        break;
    case Value::Type::Integer:
        // Negative integers are their 64-bit two's complement, as the library writes them.
        integer(static_cast<std::uint64_t>(*value.toInt64()));
        break;
    case Value::Type::Unsigned: {
        // As a double the largest values may be rounded: 2^64 - 1 is stored as 2^64.
        auto unsignedValue = *value.toUInt64();
        // Beyond the signed range the integer form would read back negative; keep the magnitude instead.
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            real(static_cast<double>(unsignedValue));
        else
            integer(unsignedValue);
        break;
    }
    case Value::Type::Real:
        real(*value.toDouble());
        break;
    case Value::Type::Date: {
        // Whole microseconds, as the library keeps dates.
        double interval = value.date()->timeIntervalSinceReferenceDate;
        // Rounding down keeps the fraction non-negative before the reference date too: -1.25
        // splits into -2 and 0.75.
        double seconds = std::floor(interval);
        double stored = seconds + static_cast<double>(std::lround((interval - seconds) * 1e6)) / 1e6;
        auto* at = room(9);
        *at++ = 0x33;
        advance(putBigEndian(at, std::bit_cast<std::uint64_t>(stored), 8));
        break;
    }
    case Value::Type::Data: {
        auto& data = *value.data();
        // Empty data is the marker alone; the copy is skipped because data() may then be null.
        auto* at = putMarker(room(kMarkerRoom + data.size()), 0x40, data.size());
        if (!data.empty())
            std::memcpy(at, data.data(), data.size());
        advance(at + data.size());
        break;
    }
    case Value::Type::String:
        string(*value.string());
        break;
    default:
        break; // no scalar of the form
    }
}

// Always 32 bytes, 6 + 1 + 1 + 8 + 8 + 8, and written last, since readers locate it from the end
// of the list.
void Output::trailerEnd(std::uint64_t objects, std::size_t offsetSize, std::size_t referenceSize,
    std::uint64_t topObject, std::uint64_t table)
{
    // Six unused bytes, the two sizes, the object count, the top object and the table's offset.
    auto* at = room(32);
    // Cleared explicitly, because a short text copied in blocks can leave padding bytes beyond the
    // written end.
    std::memset(at, 0, 6);
    at += 6;
    *at++ = static_cast<std::uint8_t>(offsetSize);
    *at++ = static_cast<std::uint8_t>(referenceSize);
    at = putBigEndian(at, objects, 8);
    at = putBigEndian(at, topObject, 8);
    advance(putBigEndian(at, table, 8));
}

Data Output::take()
{
    // Spare room left after the trailer would make readers look for it in the wrong place.
    m_bytes.resize(m_size);
    return std::move(m_bytes);
}

} // namespace BinaryPropertyListForm
