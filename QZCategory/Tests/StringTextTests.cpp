/*
 * Checks the text helpers on strings held as UTF-8: trimming, pattern searches, substrings, format
 * checks, digests, Base64 and four-character codes. Ranges are counted in UTF-16 units, so an
 * emoji of four bytes takes two places, while the character codes are built from bytes. Bad
 * patterns and undecodable input are expected to give an empty or false result rather than an
 * error. The digest test overrides the system version for the whole process and has to clear it
 * again.
 */
#include "NSProcessInfo.h"
#include "NSRegularExpression.h"
#include "String+Text.h"

#include <gtest/gtest.h>

TEST(StringText, TrimmingOneSideOnScalars)
{
    EXPECT_EQ(String::trimmingPrefixWhitespace("  a b "), "a b ");
    EXPECT_EQ(String::trimmingSuffixWhitespace("  a b "), "  a b");
    // The plain whitespace form leaves line breaks alone; removing them takes the AndNewline form
    // below.
    EXPECT_EQ(String::trimmingSuffixWhitespace("a\n"), "a\n");
    EXPECT_EQ(String::trimmingSuffixWhitespaceAndNewline("a \n\t\r\n"), "a");
    EXPECT_EQ(String::trimmingPrefixWhitespace("\na"), "\na"); // no line breaks in the prefix form
    // The run mixes an ideographic space, a tab and a no-break space, so trimming has to recognize
    // Unicode blanks and not just ASCII ones.
    EXPECT_EQ(String::trimmingPrefixWhitespace("\xE3\x80\x80\t\xC2\xA0x"), "x");
    for (const char* blanks : { "", "   ", "\t \t" }) {
        EXPECT_EQ(String::trimmingPrefixWhitespace(blanks), "");
        EXPECT_EQ(String::trimmingSuffixWhitespace(blanks), "");
        EXPECT_EQ(String::trimmingSuffixWhitespaceAndNewline(blanks), "");
    }
    // A combining accent is a scalar of its own: the set can take it off its base letter.
    auto accents = NSCharacterSet::characterSetWithCharactersInString("\xCC\x81");
    EXPECT_EQ(String::trimmingSuffixCharacters("e\xCC\x81\xCC\x81", accents), "e");
    // Trimming ends at the first character outside the set, so the x after the y stays.
    EXPECT_EQ(String::trimmingPrefixCharacters("xxyx", NSCharacterSet::characterSetWithCharactersInString("x")), "yx");
    // The byte FF is not valid UTF-8; it must survive unchanged while the blank after it is still
    // removed.
    EXPECT_EQ(String::trimmingSuffixWhitespace("a \xFF "), "a \xFF");
}

TEST(StringText, MatchFlattensMatchesAndGroups)
{
    // Each match contributes its full range followed by one range per group. A group that took no
    // part still fills its place with NSNotFound, so positions in the flat list stay predictable:
    // here three entries for one match with two groups.
    EXPECT_EQ(String::match("a", "(a)(b)?"), (std::vector<NSRange> { { 0, 1 }, { 0, 1 }, { NSNotFound, 0 } }));
    EXPECT_EQ(
        String::match("xAyA", "a", NSRegularExpressionCaseInsensitive), (std::vector<NSRange> { { 1, 1 }, { 3, 1 } }));
    // A pattern that does not compile gives the same empty list as a pattern without matches.
    EXPECT_EQ(String::match("abc", "(unclosed"), std::vector<NSRange> {});
    // The emoji fills units 0 and 1, so b is at 2. The literal is split in two because a b right
    // after \x80 would be read as another hex digit.
    EXPECT_EQ(String::match("\xF0\x9F\x98\x80"
                            "b",
                  "b"),
        (std::vector<NSRange> { { 2, 1 } }));

    // The searched text is taken literally: as a pattern, the dot would match all five characters.
    EXPECT_EQ(String::rangesOf("a.b.c", "."), (std::vector<NSRange> { { 1, 1 }, { 3, 1 } }));
    // Matches do not overlap: after the one at 0 the search goes on at 2, not at 1.
    EXPECT_EQ(String::rangesOf("aaaa", "aa"), (std::vector<NSRange> { { 0, 2 }, { 2, 2 } }));
    // The second (x) starts at 8, after three characters of "(x)", three of "[x]" and two of "\E".
    EXPECT_EQ(String::rangesOf("(x)[x]\\E(x)", "(x)"), (std::vector<NSRange> { { 0, 3 }, { 8, 3 } }));
    EXPECT_EQ(String::rangesOf("abc", ""), std::vector<NSRange> {});
}

TEST(StringText, SubstringsByUTF16Offsets)
{
    // Unit offsets: a is 0, the emoji 1 and 2, b 3, c 4, so the text is five units long.
    const std::string text = "a\xF0\x9F\x98\x80"
                             "bc"; // a, emoji (2 units), b, c
    EXPECT_EQ(String::substring(text, { 1, 2 }), "\xF0\x9F\x98\x80");
    EXPECT_EQ(String::substringFrom(text, 3), "bc");
    EXPECT_EQ(String::substringTo(text, 3), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(String::substringTo(text, 0), "");
    // Outside the text: clamped. Inside a surrogate pair: the half reads as a replacement character.
    EXPECT_EQ(String::substringFrom(text, 99), "");
    EXPECT_EQ(String::substringTo(text, 99), text);
    // The length is far larger than the rest of the text; it must be cut to one unit without the
    // sum of location and length wrapping round.
    EXPECT_EQ(String::substring(text, { 4, NSNotFound }), "c");
    EXPECT_EQ(String::substring(text, { NSNotFound, NSNotFound }), "");
    EXPECT_EQ(String::substring(text, { 0, 2 }), "a\xEF\xBF\xBD");
}

TEST(StringText, PatternChecks)
{
    struct Case {
        // A plain function pointer lets one table drive all the checks, which therefore need
        // exactly this signature.
        bool (*check)(std::string_view);
        const char* text;
        bool valid;
    };
    // Several valid and invalid entries differ in one detail, so a failure points to one rule. For
    // the card number 4111111111111111, doubling every second digit from the right gives 8 plus
    // seven times 2, and the other eight ones bring the sum to 30, a multiple of 10; a last digit
    // of 2 gives 31 and fails.
    const Case cases[] = {
        { String::isChineseMobileNumer, "13812345678", true }, { String::isChineseMobileNumer, "12812345678", false },
        { String::isChineseMobileNumer, "1381234567", false },
        { String::isEmailAddress, "first.last+tag@example.co", true }, { String::isEmailAddress, "a@b.c", false },
        { String::isEmailAddress, "x a@b.com", false },
        { String::isCarNumber,
            "\xE4\xBA\xAC"
            "A-12345",
            true },
        { String::isCarNumber,
            "\xE4\xBA\xAC"
            "A-1234\xE8\xAD\xA6",
            true },
        { String::isCarNumber, "AA-12345", false }, { String::isNumberText, "", true },
        { String::isNumberText, "0123", true }, { String::isNumberText, "12a", false },
        { String::isNumberOrChar, "", false }, { String::isNumberOrChar, "abc123", true },
        { String::isNumberOrChar, "abc 123", false }, { String::isIDCard, "11010120000229123X", true },
        { String::isIDCard, "11010120000229123x", true }, // lower-case check character
        { String::isIDCard, "110101190002291233", false }, // 29 February 1900
        { String::isIDCard, "110101199003070011", true },
        { String::isIDCard, "110101199003070012", false }, // wrong check character
        { String::isIDCard, "440305199912310046", true },
        { String::isIDCard, "990305199912310046", false }, // no such region
        { String::isIDCard, "110101170003070011", false }, // year before 1800
        { String::isIDCard, "110101199013070011", false }, // month 13
        { String::isIDCard, "110101199004310011", false }, // 31 April
        { String::isIDCard, "11010119900307001", false }, { String::isIDCard, "", false },
        { String::isBankCardNumber, "4111111111111111", true },
        { String::isBankCardNumber, "4111 1111 1111 1111", true },
        { String::isBankCardNumber, "4111111111111112", false }, { String::isBankCardNumber, "79927398713", true },
        { String::isBankCardNumber, "", true }, { String::isBankCardNumber, "abc", true },
        { String::isBankCardNumber, "18", true }, // 1 doubled is 2, plus check 8
        { String::isBankCardNumber, "59", true }, // 5 doubled is 10, minus 9 is 1, plus check 9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.check(c.text), c.valid);
    }
    // The pattern has to cover the whole text: "xabcx" contains a match and is still refused.
    EXPECT_TRUE(String::isValid("abc", "a.c"));
    EXPECT_FALSE(String::isValid("xabcx", "a.c"));
    EXPECT_FALSE(String::isValid("a", "(unclosed"));
}

TEST(StringText, DigestsBase64AndFourCharCodes)
{
    EXPECT_EQ(String::md5Lower("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(String::md5Upper("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(String::md5Lower("\xE4\xB8\xAD"), "aed1dfbc31703955e64806b799b67645");
    EXPECT_EQ(String::sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    auto info = NSProcessInfo::processInfo();
    // On a system reported as 10.14.6, sha256 gives an empty string while md5Lower keeps working.
    info->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 10, 14, 6 });
    EXPECT_EQ(String::sha256("abc"), "");
    EXPECT_EQ(String::md5Lower("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The override belongs to the shared process information, so leaving it set would change later
    // tests in the same program.
    info->setOperatingSystemVersionForTesting(std::nullopt);

    EXPECT_EQ(String::base64Encode("\xE4\xB8\xAD\xE6\x96\x87"), "5Lit5paH");
    EXPECT_EQ(String::base64Decode("5Lit5paH"), "\xE4\xB8\xAD\xE6\x96\x87");
    // Decoding is strict: a line break at the end or a blank in the middle voids the whole result
    // instead of being skipped.
    EXPECT_EQ(String::base64Decode("5Lit5paH\n"), "");
    // Decodes to the bytes FF FE, which cannot begin a UTF-8 character.
    EXPECT_EQ(String::base64Decode("//4="), ""); // bytes that are no UTF-8
    EXPECT_EQ(String::base64Decode("5Lit 5paH"), "");

    EXPECT_EQ(String::fourCharCode("ssvl"), 0x7373766Cu);
    // Each byte moves the earlier ones up by eight bits: 0x61 shifted left, plus 0x62, is 0x6162.
    EXPECT_EQ(String::fourCharCode("ab"), 0x6162u);
    // Five bytes do not fit into 32 bits, so the first one is pushed out and "bcde" remains.
    EXPECT_EQ(String::fourCharCode("abcde"), 0x62636465u);
    EXPECT_EQ(String::fourCharCode("\xC3\xA9"), 0xC3A9u);
    EXPECT_EQ(String::fourCharCode(""), 0u);
}
