#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text encodings of the platform (NSStringEncoding values) and the conversions of texts (UTF-8 std::string)
// into and out of them, through ICU. GB 18030 is the Core Foundation encoding 0x0632 in its NSStringEncoding
// form. Stateless; any thread.
using NSStringEncoding = unsigned long;
inline constexpr NSStringEncoding NSUTF8StringEncoding = 4;
inline constexpr NSStringEncoding NSISOLatin1StringEncoding = 5;
inline constexpr NSStringEncoding kCFStringEncodingGB_18030_2000 = 0x0632;
constexpr NSStringEncoding CFStringConvertEncodingToNSStringEncoding(NSStringEncoding encoding)
{
    return encoding | 0x80000000UL;
}

// Unicode normalisation form C; nothing when the text is not UTF-8.
std::optional<std::string> NSStringPrecomposedWithCanonicalMapping(std::string_view text);
// The text's bytes in the encoding, without lossy conversion: nothing when a character has no form there, the
// text is not UTF-8 or the encoding is unknown.
std::optional<std::string> NSStringDataUsingEncoding(std::string_view text, NSStringEncoding encoding);
// The bytes read in the encoding, as UTF-8; nothing when they are not valid in it.
std::optional<std::string> NSStringWithBytes(std::string_view bytes, NSStringEncoding encoding);
