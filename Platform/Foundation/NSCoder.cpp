/*
 * Keeps values in a dictionary and turns it into property-list bytes and back; integer reads go
 * through decodeObjectForKey.
 */
#include "NSCoder.h"

#include "PropertyList.h"

#include <bit>

std::optional<NSCoder> NSCoder::withData(const Data& data)
{
    auto decoded = PropertyList::decode(data);
    // A property list whose root is, say, an array is refused too.
    if (!decoded || !decoded->dictionary())
        return std::nullopt;
    return NSCoder(*decoded->dictionary());
}

void NSCoder::encodeObject(const Value& value, const std::string& key) { m_values[key] = value; }

const Value* NSCoder::decodeObjectForKey(const std::string& key) const
{
    auto found = m_values.find(key);
    return found == m_values.end() ? nullptr : &found->second;
}

std::int64_t NSCoder::decodeInt64ForKey(const std::string& key) const
{
    auto* value = decodeObjectForKey(key);
    if (!value)
        return 0;
    // Keeps the bits: 18446744073709551615 reads as -1.
    if (value->type() == Value::Type::Unsigned)
        return std::bit_cast<std::int64_t>(value->toUInt64().value_or(0));
    // Text is not parsed as a number: "12" reads as 0.
    if (value->type() == Value::Type::String)
        return 0;
    return value->toInt64().value_or(0);
}

std::optional<Data> NSCoder::encodedData() const { return PropertyList::encode(Value(m_values)); }
