/*
 * Feeds StringsTable::parse byte strings in several encodings and formats and compares the entries
 * it returns. Parsing yields either a complete table or nothing, so one bad entry rejects the
 * whole input. Text tables are written out by hand, UTF-16 input is built by a helper, and
 * property lists go through PropertyList::encode first.
 */
#include "PropertyList.h"
#include "StringsTable.h"

#include <gtest/gtest.h>

namespace {

using Entries = StringsTable::Entries;

std::string utf16(std::u16string_view text, bool bigEndian)
{
    // Starts with the byte order mark that tells the parser which order follows. Each unit is then
    // split in two: 名 (0x540D) becomes 54 0D in big-endian order and 0D 54 in little-endian.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(StringsTable, ParsesTheTextForm)
{
    struct Case {
        const char* name;
        std::string bytes;
        Entries expected;
    };
    // The escapes case is a raw string, so its backslashes reach the parser. There \U takes four
    // hex digits, two surrogate escapes join into one character, and \101 is octal for "A".
    const Case cases[] = {
        { "plain pairs", "\"Open\" = \"Öffnen\";\n\"Quit\" = \"Beenden\";",
            { { "Open", "Öffnen" }, { "Quit", "Beenden" } } },
        { "comments", "/* a\n block */ \"a\" = \"1\"; // line\n// \"b\" = \"2\";\n\"c\" /* mid */ = \"3\";",
            { { "a", "1" }, { "c", "3" } } },
        { "escapes", R"("k" = "l1\nl2\t\"q\" \\ \U00e9\u4E2D\UD83D\UDE00\101";)",
            { { "k", "l1\nl2\t\"q\" \\ é中😀A" } } },
        { "unquoted ascii words", "Open = Offnen; key.name-1 = \"v\";",
            { { "Open", "Offnen" }, { "key.name-1", "v" } } },
        { "key alone", "\"Same\";", { { "Same", "Same" } } },
        { "braced", "{ \"a\" = \"1\"; }", { { "a", "1" } } },
        { "utf-8 bom", "\xEF\xBB\xBF\"a\" = \"1\";", { { "a", "1" } } },
        { "last duplicate wins", "\"a\" = \"1\"; \"a\" = \"2\";", { { "a", "2" } } },
        { "empty file", "", {} },
        { "utf-16 le", utf16(u"\"名\" = \"値\";", false), { { "名", "値" } } },
        { "utf-16 be", utf16(u"/* c */ \"a\" = \"\\U00fc\";", true), { { "a", "ü" } } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = StringsTable::parse(c.bytes);
        // The empty file must pass this check too: it is a valid table with no entries, not a
        // failure.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.expected);
    }
}

TEST(StringsTable, MalformedTablesGiveNothing)
{
    // Holds std::string, not char pointers, so that the last case can state its length: a byte
    // order mark and half a unit.
    const std::string cases[] = {
        "\"a\" = \"1\"", // missing semicolon
        "\"a\" = \"1\"; \"b\" = ", // truncated
        "\"a\" = \"unterminated;", "/* unterminated comment \"a\" = \"1\";",
        "\"a\" = \"\\UD83D\";", // lone surrogate escape
        "\"a\" = \"\\U12\";", // short escape
        "\"a\" = \"\xC3\";", // invalid UTF-8
        "{ \"a\" = \"1\";", // unclosed brace
        "\"a\" = \"1\"; }", "= \"1\";",
        "Open = Öffnen;", // only ASCII word characters go unquoted
        std::string("\xFF\xFE\x22", 3), // odd UTF-16 length
    };
    for (auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(StringsTable::parse(bytes));
    }
}

TEST(StringsTable, ReadsPropertyListDictionaries)
{
    Dictionary table { { "Open", Value("Öffnen") } };
    for (auto format : { PropertyList::Format::Binary, PropertyList::Format::XML }) {
        auto bytes = PropertyList::encode(Value(table), format);
        ASSERT_TRUE(bytes);
        // parse is not told the format, so it has to recognise binary and XML from the bytes
        // alone.
        auto parsed = StringsTable::parse(std::string(bytes->begin(), bytes->end()));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, (Entries { { "Open", "Öffnen" } }));
    }
    // Not a dictionary of strings: malformed.
    auto numbers = PropertyList::encode(Value(Dictionary { { "a", Value(1) } }));
    EXPECT_FALSE(StringsTable::parse(std::string(numbers->begin(), numbers->end())));
    auto array = PropertyList::encode(Value(Array { Value("a") }), PropertyList::Format::XML);
    EXPECT_FALSE(StringsTable::parse(std::string(array->begin(), array->end())));
}

TEST(StringsTable, LoadGivesAnEmptyTableForMissingFiles)
{
    // Unlike parse, load gives no sign of failure: a missing file looks the same to the caller as
    // an empty table.
    EXPECT_TRUE(StringsTable::load("/nonexistent/Localizable.strings").empty());
}

} // namespace
