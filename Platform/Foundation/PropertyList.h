#pragma once

#include "Value.h"

#include <optional>
#include <string>

// Property-list encoding and decoding (binary and XML) of the value type.
namespace PropertyList {

enum class Format { Binary, XML };

// Decodes binary or XML property-list bytes; nullopt when they are not a property list.
std::optional<Value> decode(const Data& bytes);
std::optional<Value> decode(std::string_view bytes);

// Encodes a value; nullopt when it holds something a property list cannot (null, an object reference) or
// a text with an embedded NUL. Texts need not be UTF-8 in the binary form; the XML form refuses them.
std::optional<Data> encode(const Value& value, Format format = Format::Binary);
// The same as encode(Value(dictionary), format), without copying the dictionary first.
std::optional<Data> encode(const Dictionary& dictionary, Format format = Format::Binary);

// Whether the value, with everything it contains, can be stored in a property list.
bool isPropertyList(const Value& value);

// Whether encode would accept the value: a property list without embedded NULs in its texts and keys.
bool isEncodable(const Value& value);

} // namespace PropertyList
