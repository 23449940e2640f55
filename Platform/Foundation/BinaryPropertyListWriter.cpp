#include "BinaryPropertyListWriter.h"

#include "NSString.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaximumDepth = 512;

size_t bytesFor(uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFF)
        return 4;
    return 8;
}

bool isASCII(const std::string& text)
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

} // namespace

std::optional<Data> BinaryPropertyListWriter::encode(const Value& value) { return encodeRoot(value); }

std::optional<Data> BinaryPropertyListWriter::encode(const Dictionary& dictionary) { return encodeRoot(dictionary); }

template <typename Root> std::optional<Data> BinaryPropertyListWriter::encodeRoot(const Root& root)
{
    BinaryPropertyListWriter writer;
    if (!writer.collect(root, 0))
        return std::nullopt;
    writer.m_referenceSize = bytesFor(writer.m_objects.size() - 1);

    static constexpr char kHeader[] = "bplist00";
    writer.m_bytes.reserve(writer.m_payloadSize + writer.m_objects.size() * (8 + 2 * writer.m_referenceSize) + 64);
    writer.m_bytes.assign(kHeader, kHeader + 8);
    std::vector<uint64_t> offsets;
    offsets.reserve(writer.m_objects.size());
    for (auto& object : writer.m_objects) {
        offsets.push_back(writer.m_bytes.size());
        writer.write(object);
    }

    uint64_t offsetTable = writer.m_bytes.size();
    size_t offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
    for (auto offset : offsets)
        writer.writeBigEndian(offset, offsetSize);
    // Trailer: six unused bytes, the two sizes, the object count, the top object and the table's offset.
    writer.m_bytes.insert(writer.m_bytes.end(), 6, 0);
    writer.m_bytes.push_back(static_cast<uint8_t>(offsetSize));
    writer.m_bytes.push_back(static_cast<uint8_t>(writer.m_referenceSize));
    writer.writeBigEndian(writer.m_objects.size(), 8);
    writer.writeBigEndian(0, 8);
    writer.writeBigEndian(offsetTable, 8);
    return std::move(writer.m_bytes);
}

// Numbers the value and everything in it (a container before its elements, a dictionary's keys before its
// values) and notes each container's references.
bool BinaryPropertyListWriter::collect(const Value& value, int depth)
{
    if (depth > kMaximumDepth)
        return false;
    size_t index = m_objects.size();
    m_objects.push_back({ &value, nullptr });
    switch (value.type()) {
    case Value::Type::Null:
    case Value::Type::Object:
        return false;
    case Value::Type::String:
        m_payloadSize += value.string()->size() * 2;
        return true;
    case Value::Type::Data:
        m_payloadSize += value.data()->size();
        return true;
    case Value::Type::Date: {
        double seconds = std::floor(value.date()->timeIntervalSinceReferenceDate);
        return seconds >= std::numeric_limits<int32_t>::min() && seconds <= std::numeric_limits<int32_t>::max();
    }
    case Value::Type::Array: {
        size_t position = reserveReferences(index, value.array()->size());
        for (auto& element : *value.array()) {
            m_references[position++] = m_objects.size();
            if (!collect(element, depth + 1))
                return false;
        }
        return true;
    }
    case Value::Type::Dictionary:
        return collectElements(*value.dictionary(), index, depth);
    default:
        return true;
    }
}

bool BinaryPropertyListWriter::collect(const Dictionary& dictionary, int depth)
{
    size_t index = m_objects.size();
    m_objects.push_back({ nullptr, nullptr });
    return collectElements(dictionary, index, depth);
}

bool BinaryPropertyListWriter::collectElements(const Dictionary& dictionary, size_t index, int depth)
{
    size_t position = reserveReferences(index, dictionary.size() * 2);
    for (auto& [key, element] : dictionary) {
        m_references[position++] = m_objects.size();
        m_objects.push_back({ nullptr, &key });
        m_payloadSize += key.size() * 2;
    }
    for (auto& [key, element] : dictionary) {
        m_references[position++] = m_objects.size();
        if (!collect(element, depth + 1))
            return false;
    }
    return true;
}

// Sets aside the container's run of references, filled in as its elements are numbered.
size_t BinaryPropertyListWriter::reserveReferences(size_t index, size_t count)
{
    size_t first = m_references.size();
    m_references.resize(first + count);
    m_objects[index].firstReference = first;
    m_objects[index].referenceCount = count;
    return first;
}

void BinaryPropertyListWriter::write(const Object& object)
{
    if (object.key) {
        writeString(*object.key);
        return;
    }
    if (!object.value) {
        writeReferences(0xD0, object.referenceCount / 2, object);
        return;
    }
    auto& value = *object.value;
    switch (value.type()) {
    case Value::Type::Bool:
        m_bytes.push_back(*value.toBool() ? 0x09 : 0x08);
        break;
    case Value::Type::Integer:
        // Negative integers are their 64-bit two's complement, as the library writes them.
        writeInteger(static_cast<uint64_t>(*value.toInt64()));
        break;
    case Value::Type::Unsigned: {
        auto unsignedValue = *value.toUInt64();
        // Beyond the signed range the integer form would read back negative; keep the magnitude instead.
        if (unsignedValue > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            m_bytes.push_back(0x23);
            writeBigEndian(std::bit_cast<uint64_t>(static_cast<double>(unsignedValue)), 8);
        } else {
            writeInteger(unsignedValue);
        }
        break;
    }
    case Value::Type::Real:
        m_bytes.push_back(0x23);
        writeBigEndian(std::bit_cast<uint64_t>(*value.toDouble()), 8);
        break;
    case Value::Type::Date: {
        // Whole microseconds, as the library keeps dates.
        double interval = value.date()->timeIntervalSinceReferenceDate;
        double seconds = std::floor(interval);
        double stored = seconds + static_cast<double>(std::lround((interval - seconds) * 1e6)) / 1e6;
        m_bytes.push_back(0x33);
        writeBigEndian(std::bit_cast<uint64_t>(stored), 8);
        break;
    }
    case Value::Type::Data: {
        auto& data = *value.data();
        writeMarker(0x40, data.size());
        m_bytes.insert(m_bytes.end(), data.begin(), data.end());
        break;
    }
    case Value::Type::String:
        writeString(*value.string());
        break;
    case Value::Type::Array:
    case Value::Type::Dictionary:
        writeReferences(
            value.isArray() ? 0xA0 : 0xD0, value.isArray() ? object.referenceCount : object.referenceCount / 2, object);
        break;
    case Value::Type::Null:
    case Value::Type::Object:
        break; // refused by collect
    }
}

void BinaryPropertyListWriter::writeReferences(uint8_t type, uint64_t count, const Object& object)
{
    writeMarker(type, count);
    for (size_t i = 0; i < object.referenceCount; ++i)
        writeBigEndian(m_references[object.firstReference + i], m_referenceSize);
}

void BinaryPropertyListWriter::writeMarker(uint8_t type, uint64_t count)
{
    if (count < 15) {
        m_bytes.push_back(static_cast<uint8_t>(type | count));
        return;
    }
    m_bytes.push_back(static_cast<uint8_t>(type | 0x0F));
    writeInteger(count);
}

void BinaryPropertyListWriter::writeInteger(uint64_t value)
{
    size_t size = bytesFor(value);
    m_bytes.push_back(static_cast<uint8_t>(0x10 | std::countr_zero(size)));
    writeBigEndian(value, size);
}

void BinaryPropertyListWriter::writeString(const std::string& text)
{
    if (isASCII(text)) {
        writeMarker(0x50, text.size());
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return;
    }
    // File names need not be UTF-8: their other bytes travel as surrogate escapes, which the reader undoes.
    auto units = NSString::utf16EscapingBytes(text);
    writeMarker(0x60, units.size());
    for (char16_t unit : units)
        writeBigEndian(unit, 2);
}

void BinaryPropertyListWriter::writeBigEndian(uint64_t value, size_t size)
{
    uint8_t bytes[8];
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(value >> ((size - 1 - i) * 8));
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}
