#pragma once

#include "Value.h"

#include <optional>
#include <string>
#include <string_view>

// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
namespace Base64 {

std::string encode(std::string_view bytes);
inline std::string encode(const Data& bytes)
{
    return encode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
// Strict: nothing when the text holds any character outside the alphabet (blanks and line breaks
// included), its length is no multiple of four, or padding stands anywhere but at the end.
std::optional<Data> decode(std::string_view text);

} // namespace Base64
