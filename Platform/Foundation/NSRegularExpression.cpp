/*
 * Compiles a pattern with ICU once and runs searches against it. Patterns and subjects are
 * converted to UTF-16 first, so the ranges in the results count UTF-16 units, not bytes. Each
 * query makes its own matcher from the shared compiled pattern and tracks errors in a local
 * status; an ICU failure shows up as no match, a shorter list or a zero count, not as an
 * exception.
 */
#include "NSRegularExpression.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

// Defined here so that users of the header do not need ICU's headers.
struct NSRegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString unicodeString(std::string_view text)
{
    auto units = NSString::utf16(text);
    return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

std::optional<uint32_t> icuFlags(std::uint32_t options)
{
    // Covers the seven option bits 1 << 0 to 1 << 6. One unknown bit, such as 1 << 7, rejects the
    // whole set instead of being ignored.
    constexpr std::uint32_t known = 0x7F;
    if (options & ~known)
        return std::nullopt;
    uint32_t flags = 0;
    if (options & NSRegularExpressionCaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & NSRegularExpressionAllowCommentsAndWhitespace)
        flags |= UREGEX_COMMENTS;
    if (options & NSRegularExpressionIgnoreMetacharacters)
        flags |= UREGEX_LITERAL;
    if (options & NSRegularExpressionDotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & NSRegularExpressionAnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & NSRegularExpressionUseUnixLineSeparators)
        flags |= UREGEX_UNIX_LINES;
    if (options & NSRegularExpressionUseUnicodeWordBoundaries)
        flags |= UREGEX_UWORD;
    return flags;
}

NSTextCheckingResult resultOf(icu::RegexMatcher& matcher, UErrorCode& status)
{
    NSTextCheckingResult result;
    // Group 0 is the whole match, so the loop includes groupCount() itself. ICU reports start -1
    // for a group that took no part: (a)|(b) on "b" gives {0, 1}, {NSNotFound, 0}, {0, 1}.
    for (int32_t group = 0; group <= matcher.groupCount(); ++group) {
        int32_t start = matcher.start(group, status);
        int32_t end = matcher.end(group, status);
        if (U_FAILURE(status) || start < 0)
            result.ranges.push_back({ NSNotFound, 0 });
        else
            result.ranges.push_back({ static_cast<std::size_t>(start), static_cast<std::size_t>(end - start) });
    }
    return result;
}

} // namespace

// The searches use the compiled pattern without a null check, so it must be present; the factory
// below passes only one that compiled.
NSRegularExpression::NSRegularExpression(std::string pattern, std::uint32_t options, std::unique_ptr<Compiled> compiled)
    : m_pattern(std::move(pattern))
    , m_options(options)
    , m_compiled(std::move(compiled))
{
}

NSRegularExpression::~NSRegularExpression() = default;

std::shared_ptr<NSRegularExpression> NSRegularExpression::regularExpressionWithPattern(
    std::string_view pattern, std::uint32_t options)
{
    auto flags = icuFlags(options);
    if (!flags)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError {};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(unicodeString(pattern), *flags, parseError, status));
    if (U_FAILURE(status) || !compiled)
        return nullptr;
    auto holder = std::make_unique<Compiled>();
    holder->pattern = std::move(compiled);
    return makeObject<NSRegularExpression>(std::string(pattern), options, std::move(holder));
}

std::string NSRegularExpression::escapedPatternForString(std::string_view text)
{
    static constexpr std::string_view kMetacharacters = "\\*?+[](){}^$|./-#&~";
    std::string result;
    result.reserve(text.size() * 2);
    // Going byte by byte leaves multi-byte UTF-8 characters whole, because the metacharacters are
    // all ASCII: a.b becomes a\.b.
    for (char c : text) {
        if (kMetacharacters.find(c) != std::string_view::npos)
            result += '\\';
        result += c;
    }
    return result;
}

std::size_t NSRegularExpression::numberOfCaptureGroups() const
{
    UErrorCode status = U_ZERO_ERROR;
    // No subject is needed, as the group count comes from the pattern alone.
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(status));
    return U_SUCCESS(status) ? static_cast<std::size_t>(matcher->groupCount()) : 0;
}

std::vector<NSTextCheckingResult> NSRegularExpression::matchesInString(std::string_view text) const
{
    std::vector<NSTextCheckingResult> results;
    // The matcher refers to this string without copying it, so the string must outlive the
    // matcher.
    auto subject = unicodeString(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return results;
    // Each find goes on from the end of the last match, and ICU steps past an empty one, so the
    // loop ends. After an error the matches collected so far are returned.
    while (matcher->find(status) && U_SUCCESS(status)) {
        results.push_back(resultOf(*matcher, status));
        if (U_FAILURE(status))
            break;
    }
    return results;
}

std::optional<NSTextCheckingResult> NSRegularExpression::firstMatchInString(std::string_view text) const
{
    auto subject = unicodeString(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(subject, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
        return std::nullopt;
    auto result = resultOf(*matcher, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return result;
}

bool NSRegularExpression::matchesEntireString(std::string_view text) const
{
    auto subject = unicodeString(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(subject, status));
    if (U_FAILURE(status))
        return false;
    // matches() must take in the whole subject: \d+ fails on "12a", where find() would accept the
    // 12.
    bool matched = matcher->matches(status);
    return U_SUCCESS(status) && matched;
}
