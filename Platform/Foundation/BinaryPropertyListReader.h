#pragma once

#include "Value.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

// Decodes the binary property-list form ("bplist00") straight into the value type, without building the C
// library's node tree first: the defaults files are read on every menu. PropertyList::decode uses it first
// and falls back to the library for anything it declines.
class BinaryPropertyListReader {
public:
    explicit BinaryPropertyListReader(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    // nullopt when the bytes are not a well-formed binary property list, or need more work than a file of
    // their size plausibly holds (shared containers expanding without bound).
    std::optional<Value> read();

private:
    // These set their last argument and return whether the bytes held it (a plain flag, no optional: they
    // run for every object and reference).
    [[gnu::always_inline]] inline bool readUnsigned(size_t offset, size_t size, uint64_t& value) const;
    [[gnu::always_inline]] inline bool objectOffset(uint64_t index, uint64_t& offset) const;
    [[gnu::always_inline]] inline bool reference(size_t offset, uint64_t& index) const;
    // The count of a container, string or data object whose marker is at offset; sets the payload start.
    bool lengthOf(size_t offset, uint8_t low, size_t& payload, uint64_t& length) const;
    // The text of the string object at offset: an ASCII one as a view of the bytes (`wide` false), a UTF-16 one
    // converted into `converted` (`wide` true).
    bool stringAt(uint64_t offset, std::string_view& text, std::string& converted, bool& wide) const;
    // The text of the key object at index; a dictionary's keys are mostly the same few objects, shared by all
    // the dictionaries of a list, so the last ones read are kept.
    bool key(uint64_t index, std::string_view& text);
    // Decodes the object into `out`, in place in its container.
    bool object(uint64_t index, int depth, Value& out);
    bool dictionary(size_t payload, uint64_t count, int depth, Value& out);

    // A dictionary's entry waiting for its value: the entries of the dictionaries being decoded, innermost last.
    struct Entry {
        std::string_view key;
        uint64_t value;
        uint64_t position;
    };
    std::vector<Entry> m_entries;
    // The keys that were UTF-16 in the bytes, converted (a deque: the views of them stay valid).
    std::deque<std::string> m_convertedKeys;
    struct KnownKey {
        uint64_t index { UINT64_MAX };
        std::string_view text;
    };
    std::array<KnownKey, 64> m_knownKeys;

    std::string_view m_bytes;
    size_t m_offsetSize { 0 };
    size_t m_referenceSize { 0 };
    uint64_t m_objectCount { 0 };
    uint64_t m_offsetTable { 0 };
    uint64_t m_budget { 0 };
};
