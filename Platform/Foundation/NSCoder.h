#pragma once

#include "Value.h"

#include <cstdint>
#include <optional>
#include <string>

// A keyed archive of one object: values stored under keys, kept as a dictionary and carried as binary
// property-list bytes. Decoding follows the platform's keyed coder: a missing key reads as 0, and an
// unsigned number reads as the signed integer of the same bits. Not thread-safe.
class NSCoder {
public:
    NSCoder() = default;
    explicit NSCoder(Dictionary values)
        : m_values(std::move(values))
    {
    }
    // A coder over archived bytes; nullopt when they are not an archive.
    static std::optional<NSCoder> withData(const Data&);

    bool allowsKeyedCoding() const { return true; }
    void encodeObject(const Value&, const std::string& key);
    bool containsValueForKey(const std::string& key) const { return m_values.count(key) != 0; }
    const Value* decodeObjectForKey(const std::string& key) const;
    std::int64_t decodeIntegerForKey(const std::string& key) const { return decodeInt64ForKey(key); }
    std::int64_t decodeInt64ForKey(const std::string& key) const;

    const Dictionary& values() const { return m_values; }
    // The archive's bytes; nullopt when a value cannot be stored in a property list.
    std::optional<Data> encodedData() const;

private:
    Dictionary m_values;
};
