#pragma once

#include "NSCharacterSet.h"
#include "NSString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Text utilities: one-sided trimming, regular-expression matching, substrings by UTF-16 offsets,
// format checks, digests, Base64 and four-character codes. Ranges and offsets count UTF-16 units.
// Nothing reports an error: failures give the empty text, the empty array or false. Any thread.
namespace String {

// Trimming works on Unicode scalars; a text made only of members gives the empty text.
std::string trimmingPrefixCharacters(std::string_view text, const NSCharacterSet& set);
std::string trimmingSuffixCharacters(std::string_view text, const NSCharacterSet& set);
std::string trimmingPrefixWhitespace(std::string_view text);
std::string trimmingSuffixWhitespace(std::string_view text);
std::string trimmingSuffixWhitespaceAndNewline(std::string_view text);

// For every match, its range followed by one range per capture group (NSNotFound, 0 for a group that
// took no part). Empty when the pattern does not compile.
std::vector<NSRange> match(std::string_view text, std::string_view pattern, std::uint32_t options = 0);
// The ranges of the non-overlapping occurrences of the text taken literally.
std::vector<NSRange> rangesOf(std::string_view text, std::string_view find);

// Offsets outside the text are clamped to it; a half of a surrogate pair reads as U+FFFD.
std::string substring(std::string_view text, NSRange range);
std::string substringFrom(std::string_view text, std::size_t offset);
std::string substringTo(std::string_view text, std::size_t offset);

// True when the whole text matches the pattern ("SELF MATCHES %@"); false for a pattern that does not compile.
bool isValid(std::string_view text, std::string_view pattern);
bool isChineseMobileNumer(std::string_view text);
bool isEmailAddress(std::string_view text);
// An 18-character resident identity number (GB 11643-1999): layout, region, birth date, check character.
bool isIDCard(std::string_view text);
bool isCarNumber(std::string_view text);
// The Luhn test; characters that are no digits are skipped.
bool isBankCardNumber(std::string_view text);
bool isNumberText(std::string_view text);
bool isNumberOrChar(std::string_view text);

// Digests and Base64 of the UTF-8 bytes, hexadecimal without separators.
std::string md5Lower(std::string_view text);
std::string md5Upper(std::string_view text);
// Empty before macOS 10.15, which lacks the digest interface it comes from.
std::string sha256(std::string_view text);
std::string base64Encode(std::string_view text);
// Empty when the text is no strict Base64 or the bytes are no UTF-8.
std::string base64Decode(std::string_view text);

// The bytes shifted in one by one from the right in 32 bits: "ssvl" is 0x7373766C.
std::uint32_t fourCharCode(std::string_view text);

} // namespace String
