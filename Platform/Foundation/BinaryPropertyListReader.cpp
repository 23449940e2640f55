#include "BinaryPropertyListReader.h"
#include "NSString.h"

#include <bit>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
constexpr int kMaximumDepth = 512;

uint16_t bigEndian(uint16_t value)
{
    return std::endian::native == std::endian::little ? __builtin_bswap16(value) : value;
}
uint32_t bigEndian(uint32_t value)
{
    return std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
}
uint64_t bigEndian(uint64_t value)
{
    return std::endian::native == std::endian::little ? __builtin_bswap64(value) : value;
}

} // namespace

bool BinaryPropertyListReader::readUnsigned(size_t offset, size_t size, uint64_t& value) const
{
    if (size == 0 || size > 8 || offset > m_bytes.size() || m_bytes.size() - offset < size)
        return false;
    const char* at = m_bytes.data() + offset;
    // Offsets, references and integers are big-endian, 1, 2, 4 or 8 bytes wide in practice.
    switch (size) {
    case 1:
        value = static_cast<uint8_t>(*at);
        return true;
    case 2: {
        uint16_t raw;
        std::memcpy(&raw, at, 2);
        value = bigEndian(raw);
        return true;
    }
    case 4: {
        uint32_t raw;
        std::memcpy(&raw, at, 4);
        value = bigEndian(raw);
        return true;
    }
    case 8: {
        uint64_t raw;
        std::memcpy(&raw, at, 8);
        value = bigEndian(raw);
        return true;
    }
    default:
        value = 0;
        for (size_t i = 0; i < size; ++i)
            value = value << 8 | static_cast<uint8_t>(at[i]);
        return true;
    }
}

bool BinaryPropertyListReader::objectOffset(uint64_t index, uint64_t& offset) const
{
    return index < m_objectCount && readUnsigned(m_offsetTable + index * m_offsetSize, m_offsetSize, offset)
        && offset >= kHeaderSize && offset < m_offsetTable;
}

bool BinaryPropertyListReader::reference(size_t offset, uint64_t& index) const
{
    return readUnsigned(offset, m_referenceSize, index);
}

bool BinaryPropertyListReader::lengthOf(size_t offset, uint8_t low, size_t& payload, uint64_t& length) const
{
    payload = offset + 1;
    if (low != 0xF) {
        length = low;
        return true;
    }
    uint64_t marker;
    if (!readUnsigned(payload, 1, marker) || (marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return false;
    size_t size = size_t(1) << (marker & 0x0F);
    if (!readUnsigned(payload + 1, size, length))
        return false;
    payload += 1 + size;
    return true;
}

std::optional<std::string> BinaryPropertyListReader::stringObject(uint64_t index) const
{
    uint64_t offset;
    if (!objectOffset(index, offset))
        return std::nullopt;
    auto marker = static_cast<uint8_t>(m_bytes[offset]);
    size_t payload = 0;
    uint64_t length;
    if (!lengthOf(offset, marker & 0x0F, payload, length))
        return std::nullopt;
    if ((marker & 0xF0) == 0x50) {
        if (length > m_offsetTable || payload > m_offsetTable - length)
            return std::nullopt;
        return std::string(m_bytes.substr(payload, length));
    }
    if ((marker & 0xF0) == 0x60) {
        if (length > m_offsetTable / 2 || payload > m_offsetTable - length * 2)
            return std::nullopt;
        std::string out;
        out.reserve(length);
        auto unitAt = [&](uint64_t i) -> char32_t {
            return static_cast<uint8_t>(m_bytes[payload + 2 * i]) << 8
                | static_cast<uint8_t>(m_bytes[payload + 2 * i + 1]);
        };
        for (uint64_t i = 0; i < length; ++i) {
            char32_t unit = unitAt(i);
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && unitAt(i + 1) >= 0xDC00
                && unitAt(i + 1) <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
                ++i;
            } else if (auto byte = NSString::escapedByte(unit)) {
                out += *byte; // a byte of a text that is no UTF-8, as the writer escapes it
                continue;
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                return std::nullopt; // another lone surrogate: leave it to the library
            }
            NSString::appendUTF8(out, unit);
        }
        return out;
    }
    return std::nullopt;
}

std::optional<Value> BinaryPropertyListReader::object(uint64_t index, int depth)
{
    if (depth > kMaximumDepth || m_budget == 0)
        return std::nullopt;
    --m_budget;
    uint64_t offset;
    if (!objectOffset(index, offset))
        return std::nullopt;
    auto marker = static_cast<uint8_t>(m_bytes[offset]);
    uint8_t low = marker & 0x0F;
    switch (marker & 0xF0) {
    case 0x00:
        if (marker == 0x08 || marker == 0x09)
            return Value(marker == 0x09);
        return std::nullopt;
    case 0x10: {
        if (low > 3)
            return std::nullopt;
        uint64_t value;
        if (!readUnsigned(offset + 1, size_t(1) << low, value))
            return std::nullopt;
        return Value(static_cast<int64_t>(value));
    }
    case 0x20: {
        if (low != 2 && low != 3)
            return std::nullopt;
        uint64_t bits;
        if (!readUnsigned(offset + 1, size_t(1) << low, bits))
            return std::nullopt;
        if (low == 2)
            return Value(static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits))));
        return Value(std::bit_cast<double>(bits));
    }
    case 0x30: {
        uint64_t bits;
        if (marker != 0x33 || !readUnsigned(offset + 1, 8, bits))
            return std::nullopt;
        return Value(Date { std::bit_cast<double>(bits) });
    }
    case 0x40: {
        size_t payload = 0;
        uint64_t length;
        if (!lengthOf(offset, low, payload, length) || length > m_offsetTable || payload > m_offsetTable - length)
            return std::nullopt;
        auto* begin = reinterpret_cast<const uint8_t*>(m_bytes.data() + payload);
        return Value(Data(begin, begin + length));
    }
    case 0x50:
    case 0x60: {
        auto text = stringObject(index);
        if (!text)
            return std::nullopt;
        return Value(std::move(*text));
    }
    case 0x80: {
        uint64_t value;
        if (!readUnsigned(offset + 1, size_t(low) + 1, value))
            return std::nullopt;
        return Value(Dictionary { { "CF$UID", Value(value) } });
    }
    case 0xA0: {
        size_t payload = 0;
        uint64_t count;
        if (!lengthOf(offset, low, payload, count) || count > m_offsetTable / m_referenceSize
            || payload > m_offsetTable - count * m_referenceSize)
            return std::nullopt;
        Array array;
        array.reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t child;
            auto value = reference(payload + i * m_referenceSize, child) ? object(child, depth + 1) : std::nullopt;
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return Value(std::move(array));
    }
    case 0xD0: {
        size_t payload = 0;
        uint64_t count;
        if (!lengthOf(offset, low, payload, count) || count > m_offsetTable / (2 * m_referenceSize)
            || payload > m_offsetTable - count * 2 * m_referenceSize)
            return std::nullopt;
        Dictionary dictionary;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t keyIndex;
            uint64_t valueIndex;
            if (!reference(payload + i * m_referenceSize, keyIndex)
                || !reference(payload + (count + i) * m_referenceSize, valueIndex) || m_budget == 0)
                return std::nullopt;
            --m_budget;
            auto key = stringObject(keyIndex);
            auto value = key ? object(valueIndex, depth + 1) : std::nullopt;
            if (!value)
                return std::nullopt;
            // Keys usually arrive sorted; appending at the end then costs no search.
            if (dictionary.empty() || std::prev(dictionary.end())->first < *key)
                dictionary.emplace_hint(dictionary.end(), std::move(*key), std::move(*value));
            else
                dictionary.insert_or_assign(std::move(*key), std::move(*value));
        }
        return Value(std::move(dictionary));
    }
    default:
        return std::nullopt;
    }
}

std::optional<Value> BinaryPropertyListReader::read()
{
    if (m_bytes.size() < kHeaderSize + kTrailerSize || m_bytes.substr(0, 8) != "bplist00")
        return std::nullopt;
    size_t trailer = m_bytes.size() - kTrailerSize;
    m_offsetSize = static_cast<uint8_t>(m_bytes[trailer + 6]);
    m_referenceSize = static_cast<uint8_t>(m_bytes[trailer + 7]);
    uint64_t count;
    uint64_t top;
    uint64_t table;
    if (!readUnsigned(trailer + 8, 8, count) || !readUnsigned(trailer + 16, 8, top)
        || !readUnsigned(trailer + 24, 8, table) || m_offsetSize == 0 || m_offsetSize > 8 || m_referenceSize == 0
        || m_referenceSize > 8 || table < kHeaderSize || table > trailer || count > (trailer - table) / m_offsetSize)
        return std::nullopt;
    m_objectCount = count;
    m_offsetTable = table;
    // Every object reference costs at least one byte of the file, unless containers are shared.
    m_budget = 16 * static_cast<uint64_t>(m_bytes.size()) + 64;
    return object(top, 0);
}
