/*
 * Checks how patterns are compiled, matched and escaped. Subjects are passed as UTF-8, yet match
 * ranges count UTF-16 units, so text outside the basic plane shifts the expected positions. A
 * pattern or option that cannot be used gives a null pointer, not a regex that matches nothing.
 */
#include "NSRegularExpression.h"

#include <gtest/gtest.h>

TEST(NSRegularExpression, MatchesReportCaptureRangesInUTF16Units)
{
    auto regex = NSRegularExpression::regularExpressionWithPattern("(a)(b)?");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->numberOfCaptureGroups(), 2u);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
    // would become part of \x80. The emoji fills units 0 and 1, which puts the first "a" at 2 and
    // "ab" at 4.
    auto matches = regex->matchesInString("\xF0\x9F\x98\x80"
                                          "a ab");
    ASSERT_EQ(matches.size(), 2u);
    // The first range is the whole match and the others are the groups in order. The optional
    // group took no part here, so it is reported as NSNotFound and still keeps its place.
    EXPECT_EQ(matches[0].ranges, (std::vector<NSRange> { { 2, 1 }, { 2, 1 }, { NSNotFound, 0 } }));
    EXPECT_EQ(matches[1].ranges, (std::vector<NSRange> { { 4, 2 }, { 4, 1 }, { 5, 1 } }));
    EXPECT_EQ(regex->firstMatchInString("xyz"), std::nullopt);
    EXPECT_EQ(regex->firstMatchInString("xab")->range(), (NSRange { 1, 2 }));
    EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern("(unclosed"), nullptr);
    // Bit 7 lies outside the known options, so the regex is refused and the bit is not ignored.
    EXPECT_EQ(NSRegularExpression::regularExpressionWithPattern("a", 1 << 7), nullptr);
}

TEST(NSRegularExpression, OptionBitsMapToTheEngine)
{
    struct Case {
        const char* pattern;
        std::uint32_t options;
        const char* text;
        std::size_t matches;
    };
    // Rows that share a pattern differ in options or text, so a changed count shows the effect of
    // one option. With Unix line separators only \n ends a line, so "x\rx" has no line that is
    // just x. Plain \b sees a boundary at the apostrophe in "don't", while Unicode word boundaries
    // keep it as one word.
    const Case cases[] = {
        { "abc", 0, "ABC", 0 },
        { "abc", NSRegularExpressionCaseInsensitive, "ABC", 1 },
        { "a b # comment", NSRegularExpressionAllowCommentsAndWhitespace, "ab", 1 },
        { "a.c", NSRegularExpressionIgnoreMetacharacters, "abc a.c", 1 },
        { "a.c", 0, "a\nc", 0 },
        { "a.c", NSRegularExpressionDotMatchesLineSeparators, "a\nc", 1 },
        { "^x$", 0, "x\nx", 0 },
        { "^x$", NSRegularExpressionAnchorsMatchLines, "x\nx", 2 },
        { "^x$", NSRegularExpressionAnchorsMatchLines | NSRegularExpressionUseUnixLineSeparators, "x\rx", 0 },
        { "^x$", NSRegularExpressionAnchorsMatchLines, "x\rx", 2 },
        { "\\bdon\\b", 0, "don't", 1 },
        { "\\bdon\\b", NSRegularExpressionUseUnicodeWordBoundaries, "don't", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.options));
        auto regex = NSRegularExpression::regularExpressionWithPattern(c.pattern, c.options);
        ASSERT_TRUE(regex);
        EXPECT_EQ(regex->numberOfMatchesInString(c.text), c.matches);
    }
}

TEST(NSRegularExpression, WholeStringMatchAndEscaping)
{
    auto digits = NSRegularExpression::regularExpressionWithPattern("[0-9]*");
    EXPECT_TRUE(digits->matchesEntireString(""));
    EXPECT_TRUE(digits->matchesEntireString("123"));
    EXPECT_FALSE(digits->matchesEntireString("12a"));
    auto email = NSRegularExpression::regularExpressionWithPattern("[a-z]+@[a-z]+");
    // The text contains a@b, which a search would find, but the match has to cover the whole
    // string.
    EXPECT_FALSE(email->matchesEntireString("x a@b y"));

    const std::string literal = "a.b*c+(d)[e]{f}^$|?\\/#-";
    auto escaped
        = NSRegularExpression::regularExpressionWithPattern(NSRegularExpression::escapedPatternForString(literal));
    ASSERT_TRUE(escaped);
    EXPECT_TRUE(escaped->matchesEntireString(literal));
    // An unescaped dot would accept the X, so this shows that the dot is taken literally.
    EXPECT_FALSE(escaped->matchesEntireString("aXb*c+(d)[e]{f}^$|?\\/#-"));
}
