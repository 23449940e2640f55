#pragma once

#include "Value.h"

#include <optional>
#include <string_view>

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
    bool readUnsigned(size_t offset, size_t size, uint64_t& value) const;
    bool objectOffset(uint64_t index, uint64_t& offset) const;
    bool reference(size_t offset, uint64_t& index) const;
    // The count of a container, string or data object whose marker is at offset; sets the payload start.
    bool lengthOf(size_t offset, uint8_t low, size_t& payload, uint64_t& length) const;
    std::optional<std::string> stringObject(uint64_t index) const;
    std::optional<Value> object(uint64_t index, int depth);

    std::string_view m_bytes;
    size_t m_offsetSize { 0 };
    size_t m_referenceSize { 0 };
    uint64_t m_objectCount { 0 };
    uint64_t m_offsetTable { 0 };
    uint64_t m_budget { 0 };
};
