/*
 * Implements the text helpers on UTF-8 strings, converting to scalars or UTF-16 offsets where the
 * work calls for it. The pattern functions share a per-thread cache of compiled expressions, and
 * the format checks run through isValid. Patterns settle the shape of a text; isIDCard and
 * isBankCardNumber go on to compute a checksum. The substring functions all end in
 * substringOfUnits, which clamps the offsets.
 */
#include "String+Text.h"

#include "Base64.h"
#include "Digest.h"
#include "NSProcessInfo.h"
#include "NSRegularExpression.h"

#include <algorithm>
#include <map>
#include <unicode/uchar.h>

namespace String {

namespace {

    // Compiled patterns of this thread; the callers pass a handful of fixed patterns.
    std::shared_ptr<NSRegularExpression> compiled(std::string_view pattern, std::uint32_t options)
    {
        // One cache per thread needs no lock. The options are part of the key because they change
        // what the same pattern matches. A failed compilation is stored as null, so callers test
        // the result.
        thread_local std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<NSRegularExpression>> cache;
        auto key = std::make_pair(std::string(pattern), options);
        if (auto found = cache.find(key); found != cache.end())
            return found->second;
        auto regex = NSRegularExpression::regularExpressionWithPattern(pattern, options);
        // match and rangesOf put their callers' text in here as well, so the size is bounded: a
        // new key arriving at 64 entries empties the map first. Expressions already handed out
        // survive through their shared_ptr.
        if (cache.size() >= 64)
            cache.clear();
        cache.emplace(std::move(key), regex);
        return regex;
    }

    std::string trimmingSuffix(std::string_view text, const NSCharacterSet& set)
    {
        // Scans forward, since scalars vary in byte length, and remembers the end of the last one
        // outside the set. For "a b " with blanks trimmed, keep ends at 3, so the inner blank
        // stays.
        std::size_t keep = 0;
        for (std::size_t position = 0; position < text.size();) {
            auto [scalar, length] = NSString::scalarAt(text, position);
            position += length;
            if (!set.characterIsMember(scalar))
                keep = position;
        }
        return std::string(text.substr(0, keep));
    }

    std::string substringOfUnits(std::string_view text, std::size_t start, std::size_t end)
    {
        auto length = NSString::utf16Length(text);
        // Clamping end to at least start makes a reversed range empty rather than letting the
        // subtraction wrap.
        start = std::min(start, length);
        end = std::clamp(end, start, length);
        auto from = NSString::byteOffset(text, start);
        auto to = NSString::byteOffset(text, end);
        if (from && to)
            return std::string(text.substr(*from, *to - *from));
        // Reached when an offset has no byte position, as in the middle of a surrogate pair; the
        // cut is then made on the UTF-16 units and converted back.
        auto units = NSString::utf16(text);
        return NSString::utf8(std::u16string_view(units).substr(start, end - start));
    }

    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    bool isLeapYear(long year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

    std::string scalarsText(const std::vector<char32_t>& scalars, std::size_t from, std::size_t count)
    {
        std::string result;
        for (std::size_t i = from; i < from + count && i < scalars.size(); ++i)
            NSString::appendUTF8(result, scalars[i]);
        return result;
    }

} // namespace

std::string trimmingPrefixCharacters(std::string_view text, const NSCharacterSet& set)
{
    // Advances by whole scalars, so the cut never falls inside a multi-byte character.
    for (std::size_t position = 0; position < text.size();) {
        auto [scalar, length] = NSString::scalarAt(text, position);
        if (!set.characterIsMember(scalar))
            return std::string(text.substr(position));
        position += length;
    }
    return {};
}

std::string trimmingSuffixCharacters(std::string_view text, const NSCharacterSet& set)
{
    return trimmingSuffix(text, set);
}

std::string trimmingPrefixWhitespace(std::string_view text)
{
    return trimmingPrefixCharacters(text, NSCharacterSet::whitespaceCharacterSet());
}

std::string trimmingSuffixWhitespace(std::string_view text)
{
    return trimmingSuffix(text, NSCharacterSet::whitespaceCharacterSet());
}

std::string trimmingSuffixWhitespaceAndNewline(std::string_view text)
{
    return trimmingSuffix(text, NSCharacterSet::whitespaceAndNewlineCharacterSet());
}

std::vector<NSRange> match(std::string_view text, std::string_view pattern, std::uint32_t options)
{
    std::vector<NSRange> ranges;
    auto regex = compiled(pattern, options);
    if (!regex)
        return ranges;
    // The ranges are flattened: two matches of a pattern with one group give four entries, so step
    // by the group count plus one.
    for (const auto& result : regex->matchesInString(text))
        ranges.insert(ranges.end(), result.ranges.begin(), result.ranges.end());
    return ranges;
}

std::vector<NSRange> rangesOf(std::string_view text, std::string_view find)
{
    std::vector<NSRange> ranges;
    // An empty search text has no occurrences; as a pattern it would match at every position.
    if (find.empty())
        return ranges;
    auto regex = compiled(find, NSRegularExpressionIgnoreMetacharacters);
    if (!regex)
        return ranges;
    for (const auto& result : regex->matchesInString(text))
        ranges.push_back(result.range());
    return ranges;
}

std::string substring(std::string_view text, NSRange range)
{
    // Guards location + length against overflow: location 2 with length NSNotFound ends at
    // NSNotFound, which is later clamped to the text. The min keeps the subtraction from wrapping
    // when location is larger still.
    std::size_t end = range.length > NSNotFound - std::min(range.location, NSNotFound) ? NSNotFound : range.end();
    return substringOfUnits(text, range.location, end);
}

std::string substringFrom(std::string_view text, std::size_t offset)
{
    return substringOfUnits(text, offset, NSNotFound);
}
std::string substringTo(std::string_view text, std::size_t offset) { return substringOfUnits(text, 0, offset); }

bool isValid(std::string_view text, std::string_view pattern)
{
    auto regex = compiled(pattern, 0);
    // The match has to cover the whole text, so patterns without ^ and $ are just as strict.
    return regex && regex->matchesEntireString(text);
}

// Eleven digits: 1, then 3 to 9, then nine more.
bool isChineseMobileNumer(std::string_view text) { return isValid(text, "^(1[3-9][0-9])\\d{8}$"); }
bool isEmailAddress(std::string_view text) { return isValid(text, "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}"); }

bool isCarNumber(std::string_view text)
{
    // Eight characters with the hyphen, such as 京A-12345; only the first and last may be Chinese.
    return isValid(text, "^[一-鿿]{1}[a-zA-Z]{1}-[a-zA-Z0-9]{4}[a-zA-Z0-9一-鿿]$");
}

// The star accepts the empty text, unlike isNumberOrChar, which needs at least one character.
bool isNumberText(std::string_view text) { return isValid(text, "[0-9]*"); }
bool isNumberOrChar(std::string_view text) { return isValid(text, "^[A-Za-z0-9]+$"); }

bool isIDCard(std::string_view text)
{
    // Also guarantees 18 scalars, which the fixed positions below rely on: region at 0, year at 6,
    // month and day at 10, check character at 17.
    if (!isValid(text, "^\\d{17}(\\d|[xX])$"))
        return false;
    auto scalars = NSString::scalars(text);
    static constexpr std::string_view kRegions[]
        = { "11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34", "35", "36", "37", "41", "42", "43",
              "44", "45", "46", "50", "51", "52", "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "91" };
    auto region = scalarsText(scalars, 0, 2);
    if (std::find(std::begin(kRegions), std::end(kRegions), region) == std::end(kRegions))
        return false;
    auto year = scalarsText(scalars, 6, 4);
    // Limits the century and leaves four plain digits, so std::stol below cannot throw.
    if (!isValid(year, "^(18|19|20)[0-9]{2}$"))
        return false;
    auto monthDay = scalarsText(scalars, 10, 4);
    // February is taken apart because its last day depends on the year: 0229 passes for 2000 and
    // fails for 1900.
    if (monthDay.starts_with("02")) {
        const char* february = isLeapYear(std::stol(year)) ? "^02(0[1-9]|[1-2][0-9])$" : "^02(0[1-9]|1[0-9]|2[0-8])$";
        if (!isValid(monthDay, february))
            return false;
    } else if (!isValid(
                   monthDay, "(01|03|05|07|08|10|12)(0[1-9]|[1-2][0-9]|3[0-1])|(04|06|09|11)(0[1-9]|[1-2][0-9]|30)"))
        return false;

    static constexpr int kWeights[] = { 7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2 };
    long sum = 0;
    // Goes through u_charDigitValue because \d also matches decimal digits outside ASCII, for
    // which subtracting '0' would give a wrong value.
    for (std::size_t i = 0; i < 17; ++i)
        sum += static_cast<long>(u_charDigitValue(static_cast<UChar32>(scalars[i]))) * kWeights[i];
    // The remainder of the weighted sum is an index into the string: a sum of 167 leaves 2, which
    // selects X.
    char expected = std::string_view("10X98765432")[static_cast<std::size_t>(sum % 11)];
    char32_t last = scalars[17];
    if (last == U'x')
        last = U'X';
    return last == static_cast<char32_t>(expected);
}

bool isBankCardNumber(std::string_view text)
{
    auto isDigit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
    auto scalars = NSString::scalars(text);
    // Empty text counts as valid, and leaving here keeps back() and size() - 1 off an empty
    // vector.
    if (scalars.empty())
        return true;
    long checkDigit = isDigit(scalars.back()) ? static_cast<long>(scalars.back() - U'0') : 0;
    long sum = 0;
    bool doubled = true;
    // Walks leftwards from the character before the check digit; the test precedes the decrement,
    // so index 0 is still visited and the unsigned counter never wraps in the body.
    for (std::size_t i = scalars.size() - 1; i-- > 0;) {
        if (!isDigit(scalars[i]))
            continue;
        long digit = static_cast<long>(scalars[i] - U'0');
        if (doubled) {
            digit *= 2;
            // Subtracting 9 equals adding the two digits of the product. For "5 9", 5 doubles to
            // 10 and becomes 1, and 1 + 9 = 10 passes.
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        // Toggled only after a digit, so blanks or hyphens do not shift which digits are doubled.
        doubled = !doubled;
    }
    return (sum + checkDigit) % 10 == 0;
}

std::string md5Lower(std::string_view text) { return Digest::hex(Digest::Algorithm::MD5, text, false); }
std::string md5Upper(std::string_view text) { return Digest::hex(Digest::Algorithm::MD5, text, true); }

std::string sha256(std::string_view text)
{
    // An empty result cannot be confused with a digest, which has 64 hexadecimal characters even
    // for empty text.
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 10, 15, 0 }))
        return {};
    return Digest::hex(Digest::Algorithm::SHA256, text);
}

std::string base64Encode(std::string_view text) { return Base64::encode(text); }

std::string base64Decode(std::string_view text)
{
    auto bytes = Base64::decode(text);
    if (!bytes)
        return {};
    std::string decoded(bytes->begin(), bytes->end());
    // Bytes that are not UTF-8 are dropped as a whole, so an empty result may mean either a
    // failure or an encoded empty text.
    return NSString::isValidUTF8(decoded) ? decoded : std::string();
}

std::uint32_t fourCharCode(std::string_view text)
{
    std::uint32_t code = 0;
    // The cast stops a byte such as 0xE9 from being sign-extended over the bytes already placed.
    // With more than four bytes the earliest fall off the top: "abcde" gives the code of "bcde".
    for (char c : text)
        code = (code << 8) | static_cast<unsigned char>(c);
    return code;
}

} // namespace String
