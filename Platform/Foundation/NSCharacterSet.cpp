/*
 * Builds character sets as predicates: each factory wraps a test on one Unicode scalar in a
 * std::function, and characterIsMember runs it. Named sets ask ICU for the scalar's category or
 * compare fixed code points, URL sets look up an ASCII bitset, and sets made from a string search
 * a sorted list. Derived sets copy the predicate they start from into a new one, so the source set
 * is not changed and need not outlive them.
 */
#include "NSCharacterSet.h"

#include "NSString.h"

#include <algorithm>
#include <bitset>
#include <unicode/uchar.h>
#include <vector>

namespace {

constexpr std::string_view kAlphanumerics = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

bool isNewline(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool isWhitespace(char32_t c) { return c == 0x09 || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

// Sorts because the callers use std::binary_search, which needs ordered input, and then drops
// repeats: "banana" becomes a, b, n. An empty string gives an empty list, which matches nothing.
std::vector<char32_t> sortedScalars(std::string_view characters)
{
    auto scalars = NSString::scalars(characters);
    std::sort(scalars.begin(), scalars.end());
    scalars.erase(std::unique(scalars.begin(), scalars.end()), scalars.end());
    return scalars;
}

} // namespace

NSCharacterSet NSCharacterSet::asciiSet(std::string_view characters)
{
    // ASCII letters and digits belong to every set built here; the argument adds only the
    // punctuation.
    std::bitset<128> members;
    for (char c : kAlphanumerics)
        members.set(static_cast<unsigned char>(c));
    // The mask keeps the index below 128, since bitset::set throws beyond its size.
    for (char c : characters)
        members.set(static_cast<unsigned char>(c) & 0x7F);
    // The range check comes first because members.test would throw for a scalar of 128 or more.
    return NSCharacterSet([members](char32_t c) { return c < 128 && members.test(c); });
}

NSCharacterSet NSCharacterSet::whitespaceCharacterSet() { return NSCharacterSet(isWhitespace); }
NSCharacterSet NSCharacterSet::newlineCharacterSet() { return NSCharacterSet(isNewline); }
NSCharacterSet NSCharacterSet::whitespaceAndNewlineCharacterSet()
{
    return NSCharacterSet([](char32_t c) { return isWhitespace(c) || isNewline(c); });
}

NSCharacterSet NSCharacterSet::alphanumericCharacterSet()
{
    return NSCharacterSet(
        [](char32_t c) { return (U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0; });
}

NSCharacterSet NSCharacterSet::punctuationCharacterSet()
{
    return NSCharacterSet([](char32_t c) { return (U_GET_GC_MASK(UChar32(c)) & U_GC_P_MASK) != 0; });
}

NSCharacterSet NSCharacterSet::symbolCharacterSet()
{
    return NSCharacterSet([](char32_t c) { return (U_GET_GC_MASK(UChar32(c)) & U_GC_S_MASK) != 0; });
}

NSCharacterSet NSCharacterSet::URLUserAllowedCharacterSet() { return asciiSet("-._~!$&'()*+,;="); }
NSCharacterSet NSCharacterSet::URLPasswordAllowedCharacterSet() { return asciiSet("-._~!$&'()*+,;="); }
NSCharacterSet NSCharacterSet::URLHostAllowedCharacterSet() { return asciiSet("-._~!$&'()*+,;=:[]"); }
// Without ';' and '?', unlike the query set, so both count as characters to escape in a path.
NSCharacterSet NSCharacterSet::URLPathAllowedCharacterSet() { return asciiSet("-._~!$&'()*+,=:@/"); }
NSCharacterSet NSCharacterSet::URLQueryAllowedCharacterSet() { return asciiSet("-._~!$&'()*+,;=:@/?"); }
NSCharacterSet NSCharacterSet::URLFragmentAllowedCharacterSet() { return asciiSet("-._~!$&'()*+,;=:@/?"); }

NSCharacterSet NSCharacterSet::characterSetWithCharactersInString(std::string_view characters)
{
    auto scalars = sortedScalars(characters);
    return NSCharacterSet([scalars](char32_t c) { return std::binary_search(scalars.begin(), scalars.end(), c); });
}

NSCharacterSet NSCharacterSet::invertedSet() const
{
    // Each derived set adds one more call around the copied predicate, so long chains make every
    // lookup slower.
    return NSCharacterSet([contains = m_contains](char32_t c) { return !contains(c); });
}

NSCharacterSet NSCharacterSet::setByRemovingCharactersInString(std::string_view characters) const
{
    auto removed = sortedScalars(characters);
    return NSCharacterSet([contains = m_contains, removed](char32_t c) {
        return contains(c) && !std::binary_search(removed.begin(), removed.end(), c);
    });
}

NSCharacterSet NSCharacterSet::setByAddingCharactersInString(std::string_view characters) const
{
    auto added = sortedScalars(characters);
    return NSCharacterSet([contains = m_contains, added](
                              char32_t c) { return contains(c) || std::binary_search(added.begin(), added.end(), c); });
}
