#pragma once

#include "NSObject.h"
#include "NSString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The platform's regular-expression option bits.
enum NSRegularExpressionOptions : std::uint32_t {
    NSRegularExpressionCaseInsensitive = 1 << 0,
    NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1,
    NSRegularExpressionIgnoreMetacharacters = 1 << 2,
    NSRegularExpressionDotMatchesLineSeparators = 1 << 3,
    NSRegularExpressionAnchorsMatchLines = 1 << 4,
    NSRegularExpressionUseUnixLineSeparators = 1 << 5,
    NSRegularExpressionUseUnicodeWordBoundaries = 1 << 6,
};

// One match: the range of the whole match first, then one range per capture group; a group that took
// no part has the location NSNotFound and length 0. Ranges count UTF-16 units of the searched text.
struct NSTextCheckingResult {
    std::vector<NSRange> ranges;

    NSRange range() const { return ranges.empty() ? NSRange { NSNotFound, 0 } : ranges.front(); }
    std::size_t numberOfRanges() const { return ranges.size(); }
    NSRange rangeAtIndex(std::size_t index) const
    {
        return index < ranges.size() ? ranges[index] : NSRange { NSNotFound, 0 };
    }
};

// A compiled ICU regular expression with the platform's syntax and options. Immutable once made; safe
// to share between threads (each search uses its own matcher).
class NSRegularExpression : public NSObject {
public:
    // Nothing when the pattern does not compile or an option bit is unknown.
    static std::shared_ptr<NSRegularExpression> regularExpressionWithPattern(
        std::string_view pattern, std::uint32_t options = 0);
    // The text with every pattern metacharacter escaped, so that it matches itself.
    static std::string escapedPatternForString(std::string_view text);

    ~NSRegularExpression() override;

    const std::string& pattern() const { return m_pattern; }
    std::uint32_t options() const { return m_options; }
    std::size_t numberOfCaptureGroups() const;

    // All non-overlapping matches over the whole text, left to right.
    std::vector<NSTextCheckingResult> matchesInString(std::string_view text) const;
    std::optional<NSTextCheckingResult> firstMatchInString(std::string_view text) const;
    std::size_t numberOfMatchesInString(std::string_view text) const { return matchesInString(text).size(); }
    // True when the whole text matches (the "SELF MATCHES %@" predicate).
    bool matchesEntireString(std::string_view text) const;

    struct Compiled;
    NSRegularExpression(std::string pattern, std::uint32_t options, std::unique_ptr<Compiled> compiled);

private:
    std::string m_pattern;
    std::uint32_t m_options { 0 };
    std::unique_ptr<Compiled> m_compiled;
};
