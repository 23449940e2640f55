/*
 * Turns the bytes of a binary property list into a Value by walking down from the top object.
 * read() checks the trailer and takes from it the widths, the object count and the start of the
 * offset table; the other decoding methods rely on these, so none of them may run before it.
 * object() looks up an object's offset, switches on its marker and recurses for the elements of
 * containers, handing each call the slot in the parent where the result belongs. The first failure
 * ends the whole read.
 */
#include "BinaryPropertyListReader.h"
#include "NSString.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
constexpr int kMaximumDepth = 512;

// One overload per width, so that readUnsigned picks the swap by the type of its raw variable; on
// a big-endian host the value passes unchanged.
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

// Keys in std::string's order, bytes compared as unsigned; inline, as keys are short.
bool keyLess(std::string_view a, std::string_view b)
{
    // Without the casts a plain char may be signed, and C3 (the start of "é") would sort before
    // "z" (7A). When one text is the start of the other, the shorter is less: "ab" before "abc".
    size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (a[i] != b[i])
            return static_cast<uint8_t>(a[i]) < static_cast<uint8_t>(b[i]);
    }
    return a.size() < b.size();
}

// Makes the value in its place: a fresh null value, or the value of a repeated key being replaced.
template <typename... Arguments> void place(Value& out, Arguments&&... arguments)
{
    std::destroy_at(&out);
    // Should the constructor throw, out would be a destroyed object that its container destroys
    // again later; a null value is put there before the exception goes on.
    try {
        std::construct_at(&out, std::forward<Arguments>(arguments)...);
    } catch (...) {
        std::construct_at(&out);
        throw;
    }
}

} // namespace

bool BinaryPropertyListReader::readUnsigned(size_t offset, size_t size, uint64_t& value) const
{
    // The size is compared with what is left after offset, as the sum offset + size could wrap
    // around.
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
    // The index test comes first: read() has checked that m_objectCount entries fit before the
    // trailer, so the product cannot overflow. An offset must fall between the header and the
    // table, which lets callers read the marker byte there without another check.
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
    // A low nibble of 15 says that the count follows as an integer object. In the bytes 5F 10 14,
    // the 10 gives a size of 1 << 0 = 1, so the length is 0x14 = 20 and the payload starts three
    // bytes after offset.
    uint64_t marker;
    if (!readUnsigned(payload, 1, marker) || (marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
        return false;
    size_t size = size_t(1) << (marker & 0x0F);
    if (!readUnsigned(payload + 1, size, length))
        return false;
    payload += 1 + size;
    return true;
}

bool BinaryPropertyListReader::stringAt(
    uint64_t offset, std::string_view& text, std::string& converted, bool& wide) const
{
    auto marker = static_cast<uint8_t>(m_bytes[offset]);
    size_t payload = 0;
    uint64_t length;
    if (!lengthOf(offset, marker & 0x0F, payload, length))
        return false;
    if ((marker & 0xF0) == 0x50) {
        // The length is held against m_offsetTable first, so that the subtraction cannot wrap; the
        // text has to end where the table starts or earlier.
        if (length > m_offsetTable || payload > m_offsetTable - length)
            return false;
        text = m_bytes.substr(payload, length);
        wide = false;
        return true;
    }
    // Here the length counts units of two bytes. Halving the limit keeps length * 2 from
    // overflowing.
    if ((marker & 0xF0) != 0x60 || length > m_offsetTable / 2 || payload > m_offsetTable - length * 2)
        return false;
    wide = true;
    converted.clear();
    converted.reserve(length);
    auto unitAt = [&](uint64_t i) -> char32_t {
        return static_cast<uint8_t>(m_bytes[payload + 2 * i]) << 8 | static_cast<uint8_t>(m_bytes[payload + 2 * i + 1]);
    };
    for (uint64_t i = 0; i < length; ++i) {
        char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The index then skips the second half.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00);
            ++i;
        } else if (auto byte = NSString::escapedByte(unit)) {
            converted += *byte; // a byte of a text that is no UTF-8, as the writer escapes it
            continue;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false; // another lone surrogate: leave it to the library
        }
        NSString::appendUTF8(converted, unit);
    }
    // A view of the caller's string, valid until that string is changed, moved or destroyed.
    text = converted;
    return true;
}

bool BinaryPropertyListReader::key(uint64_t index, std::string_view& text)
{
    // An index has one slot, its remainder by 64: key 70 goes to slot 6 and pushes out key 6 if
    // that was there, which then has to be decoded again when next met.
    auto& known = m_knownKeys[index % m_knownKeys.size()];
    if (known.index == index) {
        text = known.text;
        return true;
    }
    uint64_t offset;
    std::string converted;
    bool wide;
    if (!objectOffset(index, offset) || !stringAt(offset, text, converted, wide))
        return false;
    // stringAt left the view on the local string, which ends with this call, so the text moves to
    // m_convertedKeys and the view is taken again from there.
    if (wide)
        text = m_convertedKeys.emplace_back(std::move(converted));
    known = { index, text };
    return true;
}

bool BinaryPropertyListReader::object(uint64_t index, int depth, Value& out)
{
    // The depth limit stops a container that refers to itself; the budget limits the total work
    // when a container is referred to many times, as it is decoded anew each time.
    if (depth > kMaximumDepth || m_budget == 0)
        return false;
    --m_budget;
    uint64_t offset;
    if (!objectOffset(index, offset))
        return false;
    auto marker = static_cast<uint8_t>(m_bytes[offset]);
    uint8_t low = marker & 0x0F;
    switch (marker & 0xF0) {
    case 0x00:
        if (marker != 0x08 && marker != 0x09)
            return false;
        place(out, marker == 0x09);
        return true;
    case 0x10: {
        uint64_t value;
        // Shorter integers are not sign-extended: a single byte FF is 255, while eight bytes of FF
        // become -1 through the cast.
        if (low > 3 || !readUnsigned(offset + 1, size_t(1) << low, value))
            return false;
        place(out, static_cast<int64_t>(value));
        return true;
    }
    case 0x20: {
        uint64_t bits;
        // The low nibble is a power of two: 2 gives the 4 bytes of a float, 3 the 8 bytes of a
        // double.
        if ((low != 2 && low != 3) || !readUnsigned(offset + 1, size_t(1) << low, bits))
            return false;
        if (low == 2)
            place(out, static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(bits))));
        else
            place(out, std::bit_cast<double>(bits));
        return true;
    }
    case 0x30: {
        uint64_t bits;
        if (marker != 0x33 || !readUnsigned(offset + 1, 8, bits))
            return false;
        place(out, Date { std::bit_cast<double>(bits) });
        return true;
    }
    case 0x40: {
        size_t payload = 0;
        uint64_t length;
        if (!lengthOf(offset, low, payload, length) || length > m_offsetTable || payload > m_offsetTable - length)
            return false;
        auto* begin = reinterpret_cast<const uint8_t*>(m_bytes.data() + payload);
        place(out, Data(begin, begin + length));
        return true;
    }
    case 0x50:
    case 0x60: {
        std::string_view text;
        std::string converted;
        bool wide;
        if (!stringAt(offset, text, converted, wide))
            return false;
        if (wide)
            place(out, std::move(converted));
        else
            place(out, text);
        return true;
    }
    case 0x80: {
        uint64_t value;
        // In this group the low nibble is the width less one, not a power of two: 0x81 is followed
        // by two bytes. The number is handed on as a dictionary with one entry.
        if (!readUnsigned(offset + 1, size_t(low) + 1, value))
            return false;
        place(out, Dictionary { { "CF$UID", Value(value) } });
        return true;
    }
    case 0xA0: {
        size_t payload = 0;
        uint64_t count;
        // Limiting the count to the references that fit before the table keeps the product from
        // overflowing and reserve() from asking for far more than the bytes could fill.
        if (!lengthOf(offset, low, payload, count) || count > m_offsetTable / m_referenceSize
            || payload > m_offsetTable - count * m_referenceSize)
            return false;
        // The array is put in place before its elements are read, so each child is decoded
        // directly into its final slot. If a child fails, the partly filled array is dropped with
        // the rest in read().
        place(out, Array {});
        auto* array = out.array();
        array->reserve(count);
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t child;
            if (!reference(payload + i * m_referenceSize, child) || !object(child, depth + 1, array->emplace_back()))
                return false;
        }
        return true;
    }
    case 0xD0: {
        size_t payload = 0;
        uint64_t count;
        if (!lengthOf(offset, low, payload, count) || count > m_offsetTable / (2 * m_referenceSize)
            || payload > m_offsetTable - count * 2 * m_referenceSize)
            return false;
        return dictionary(payload, count, depth, out);
    }
    default:
        return false;
    }
}

bool BinaryPropertyListReader::dictionary(size_t payload, uint64_t count, int depth, Value& out)
{
    // The keys first, then the values in the order of their keys: each entry then goes in at the end of the
    // map, where no search is needed (writers list keys in any order; ours in the order they were told).
    size_t base = m_entries.size();
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t keyIndex;
        uint64_t valueIndex;
        // The keys' references fill the first half and the values' the second: with a count of 3
        // and one-byte references, entry 1 has its key at payload + 1 and its value at payload +
        // 4.
        if (!reference(payload + i * m_referenceSize, keyIndex)
            || !reference(payload + (count + i) * m_referenceSize, valueIndex) || m_budget == 0)
            return false;
        // Keys are charged here because key() does not pass through object(), which charges for
        // the values.
        --m_budget;
        std::string_view text;
        if (!key(keyIndex, text))
            return false;
        m_entries.push_back({ text, valueIndex, i });
    }
    auto first = m_entries.begin() + static_cast<std::ptrdiff_t>(base);
    auto byKey = [](const Entry& a, const Entry& b) { return keyLess(a.key, b.key); };
    // Of equal keys the last one told wins, as it would overwrite the others.
    if (!std::is_sorted(first, m_entries.end(), byKey))
        std::sort(first, m_entries.end(), [](const Entry& a, const Entry& b) {
            // std::sort may reorder equal elements, so the position decides between equal keys and
            // the last one told stays last.
            return keyLess(a.key, b.key) || (!keyLess(b.key, a.key) && a.position < b.position);
        });
    place(out, Dictionary {});
    auto* dictionary = out.dictionary();
    for (size_t i = base; i < base + count; ++i) {
        // The entries may move while the value is decoded (nested dictionaries add theirs).
        auto [key, valueIndex, position] = m_entries[i];
        Value* slot;
        // In sorted order, a key not greater than the one before it is equal to it, so its value
        // replaces the last slot: a=1, a=2 leaves a=2. Entry i - 1 is still intact, as a nested
        // dictionary cuts m_entries back to its own base.
        if (i > base && !keyLess(m_entries[i - 1].key, key))
            slot = &std::prev(dictionary->end())->second;
        else
            slot = &dictionary
                        ->emplace_hint(dictionary->end(), std::piecewise_construct, std::forward_as_tuple(key),
                            std::forward_as_tuple())
                        ->second;
        if (!object(valueIndex, depth + 1, *slot))
            return false;
    }
    // Leaves the enclosing dictionary's entries last again. The failing returns skip this, and
    // read() empties the vector when it starts.
    m_entries.resize(base);
    return true;
}

std::optional<Value> BinaryPropertyListReader::read()
{
    if (m_bytes.size() < kHeaderSize + kTrailerSize || m_bytes.substr(0, 8) != "bplist00")
        return std::nullopt;
    // Counted from the trailer's start, bytes 6 and 7 hold the two widths, and three eight-byte
    // numbers follow at 8, 16 and 24.
    size_t trailer = m_bytes.size() - kTrailerSize;
    m_offsetSize = static_cast<uint8_t>(m_bytes[trailer + 6]);
    m_referenceSize = static_cast<uint8_t>(m_bytes[trailer + 7]);
    uint64_t count;
    uint64_t top;
    uint64_t table;
    // The order matters: m_offsetSize is known not to be zero before it divides, and table not to
    // exceed trailer before it is subtracted. A nonzero m_referenceSize also lets object() divide
    // by it.
    if (!readUnsigned(trailer + 8, 8, count) || !readUnsigned(trailer + 16, 8, top)
        || !readUnsigned(trailer + 24, 8, table) || m_offsetSize == 0 || m_offsetSize > 8 || m_referenceSize == 0
        || m_referenceSize > 8 || table < kHeaderSize || table > trailer || count > (trailer - table) / m_offsetSize)
        return std::nullopt;
    m_objectCount = count;
    m_offsetTable = table;
    // Every object reference costs at least one byte of the file, unless containers are shared.
    m_budget = 16 * static_cast<uint64_t>(m_bytes.size()) + 64;
    // Clears what an earlier call may have left. m_knownKeys can hold views into m_convertedKeys,
    // so the two are emptied together.
    m_entries.clear();
    m_convertedKeys.clear();
    m_knownKeys.fill({});
    Value value;
    if (!object(top, 0, value))
        return std::nullopt;
    return value;
}
