/*
 * Checks path handling, UTF-16 positions, percent encoding and character sets on UTF-8 strings.
 * The path operations work on the text alone, except for those that expand the home folder or
 * resolve links, which run against a scoped home with real links in it. Input that cannot be
 * converted is expected to give nullopt, except where invalid bytes or units are counted or
 * replaced.
 */
#include "NSCharacterSet.h"
#include "NSString.h"
#include "PlatformPaths.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(NSString, PathOperationsFollowTheFoundationRules)
{
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* deletingLast;
        const char* deletingExtension;
    };
    // Repeated and trailing slashes are dropped, and the root stays the root. Only the last
    // extension counts, so b.tar.gz becomes b.tar. A leading dot starts no extension, which leaves
    // .hidden whole. The name "name." has an empty extension but still loses its dot when the
    // extension is deleted.
    const Case cases[] = {
        { "/a/b/c.txt", "c.txt", "txt", "/a/b", "/a/b/c" },
        { "/a/b/", "b", "", "/a", "/a/b" },
        { "/", "/", "", "/", "/" },
        { "c.txt", "c.txt", "txt", "", "c" },
        { "", "", "", "", "" },
        { "//a///b.tar.gz//", "b.tar.gz", "gz", "/a", "/a/b.tar" },
        { "/a/.hidden", ".hidden", "", "/a", "/a/.hidden" },
        { "/a/..", "..", "", "/a", "/a/.." },
        { "/a/name.", "name.", "", "/a", "/a/name" },
        { "/x", "x", "", "/", "/x" },
        { "a.b/c", "c", "", "a.b", "a.b/c" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NSString::lastPathComponent(c.path), c.last);
        EXPECT_EQ(NSString::pathExtension(c.path), c.extension);
        EXPECT_EQ(NSString::deletingLastPathComponent(c.path), c.deletingLast);
        EXPECT_EQ(NSString::deletingPathExtension(c.path), c.deletingExtension);
    }
}

TEST(NSString, ComponentsAndAppending)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(NSString::pathComponents("/a/b"), (List { "/", "a", "b" }));
    EXPECT_EQ(NSString::pathComponents("a//b"), (List { "a", "b" }));
    // A trailing slash is kept as a last component "/", although the root alone gives one
    // component and not two.
    EXPECT_EQ(NSString::pathComponents("/a/b/"), (List { "/", "a", "b", "/" }));
    EXPECT_EQ(NSString::pathComponents("/"), (List { "/" }));
    EXPECT_EQ(NSString::pathComponents(""), List {});

    EXPECT_EQ(NSString::appendingPathComponent("/a", "c.txt"), "/a/c.txt");
    EXPECT_EQ(NSString::appendingPathComponent("/a/", "c.txt"), "/a/c.txt");
    EXPECT_EQ(NSString::appendingPathComponent("/", "c"), "/c");
    EXPECT_EQ(NSString::appendingPathComponent("", "c"), "c");
    // Slashes around the added part are reduced to a single separator. Adding an empty part only
    // drops the trailing slash.
    EXPECT_EQ(NSString::appendingPathComponent("/a", "/c/"), "/a/c");
    EXPECT_EQ(NSString::appendingPathComponent("/a/", ""), "/a");

    EXPECT_EQ(NSString::appendingPathExtension("/a/c.old", "txt"), "/a/c.old.txt");
    EXPECT_EQ(NSString::appendingPathExtension("/a/c/", "txt"), "/a/c.txt");
    // An extension needs a file name to attach to, and neither an empty path nor the root has one.
    // An extension with a slash in it would add another path level, so it is refused too.
    EXPECT_EQ(NSString::appendingPathExtension("", "txt"), std::nullopt);
    EXPECT_EQ(NSString::appendingPathExtension("/", "txt"), std::nullopt);
    EXPECT_EQ(NSString::appendingPathExtension("/a", "b/c"), std::nullopt);
}

TEST(NSString, TildeStandardizingAndSymlinks)
{
    ScopedPlatformHome home;
    const std::string& h = home.home();
    EXPECT_EQ(NSString::expandingTildeInPath("~"), h);
    EXPECT_EQ(NSString::expandingTildeInPath("~/Documents/"), h + "/Documents");
    // A user name that cannot be found leaves the path as it was.
    EXPECT_EQ(NSString::expandingTildeInPath("~no-such-user-here/x"), "~no-such-user-here/x");
    EXPECT_EQ(NSString::expandingTildeInPath("/a/~"), "/a/~");
    EXPECT_EQ(NSString::abbreviatingWithTildeInPath(h + "/Desktop"), "~/Desktop");
    EXPECT_EQ(NSString::abbreviatingWithTildeInPath(h), "~");
    // The home folder must match up to the end of a component. Here "x" continues the folder's own
    // name, so this is a different folder.
    EXPECT_EQ(NSString::abbreviatingWithTildeInPath(h + "x/y"), h + "x/y");

    EXPECT_EQ(NSString::standardizingPath("/a/./b//../c/"), "/a/c");
    EXPECT_EQ(NSString::standardizingPath("/../a"), "/a");
    // In a relative path the ".." stays, while in the absolute paths above it removes the
    // component before it and stops at the root.
    EXPECT_EQ(NSString::standardizingPath("a/../b"), "a/../b");
    EXPECT_EQ(NSString::standardizingPath("~/x/."), h + "/x");

    // real/target is reached through an absolute link and a relative one; a missing tail stays lexical.
    ASSERT_TRUE(PlatformPaths::createDirectories(h + "/real/target"));
    ASSERT_EQ(symlink((h + "/real").c_str(), (h + "/absolute").c_str()), 0);
    ASSERT_EQ(symlink("real/target", (h + "/relative").c_str()), 0);
    // This link points to itself, so following it never ends. The resolver has to notice that and
    // return the path unchanged, as the last check expects.
    ASSERT_EQ(symlink("loop", (h + "/loop").c_str()), 0);
    // "absolute" becomes "real", then target, "..", and target again lead back to real/target. The
    // file does not exist, so its name is simply appended.
    EXPECT_EQ(NSString::resolvingSymlinksInPath(h + "/absolute/target/../target/file"), h + "/real/target/file");
    // The link is followed before ".." is applied: relative leads to real/target, whose parent is
    // real. Removing ".." from the text first would give the home folder.
    EXPECT_EQ(NSString::resolvingSymlinksInPath("~/relative/.."), h + "/real");
    EXPECT_EQ(NSString::resolvingSymlinksInPath(h + "/loop/x"), h + "/loop/x");
}

TEST(NSString, UTF16OffsetsAndRanges)
{
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z"; // a, e-acute, an emoji (two UTF-16 units), z
    // The characters take 1 + 1 + 2 + 1 = 5 units but 1 + 2 + 4 + 1 = 8 bytes, so the emoji starts
    // at unit 2 and byte 3, and z at unit 4 and byte 7.
    EXPECT_EQ(NSString::utf16Length(text), 5u);
    EXPECT_EQ(NSString::byteOffset(text, 2), 3u);
    EXPECT_EQ(NSString::byteOffset(text, 3), std::nullopt); // inside the surrogate pair
    EXPECT_EQ(NSString::byteOffset(text, 5), text.size());
    EXPECT_EQ(NSString::byteOffset(text, 6), std::nullopt);
    EXPECT_EQ(NSString::utf16Offset(text, 7), 4u);
    // Byte 2 is the second byte of the e-acute, so it matches no unit position.
    EXPECT_EQ(NSString::utf16Offset(text, 2), std::nullopt);
    // Units 1 to 3 cover the e-acute and the emoji, which are bytes 1 to 6. The result is a start
    // and a length, here 1 and 6, as substr takes them.
    auto range = NSString::byteRange(text, { 1, 3 });
    ASSERT_TRUE(range);
    EXPECT_EQ(text.substr(range->first, range->second), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(NSString::byteRange(text, { NSNotFound, 1 }), std::nullopt);

    EXPECT_EQ(NSString::utf8(NSString::utf16(text)), text);
    // Half a surrogate pair has no UTF-8 form, so it becomes the replacement character U+FFFD and
    // the x after it is kept.
    EXPECT_EQ(NSString::utf8(u"\xD800x"), "\xEF\xBF\xBDx");
    // Bytes that are no UTF-8 count one unit each and never read past the end.
    EXPECT_EQ(NSString::utf16Length("\xFF\xC3"), 2u);
    // These bytes have the right pattern of lead and continuation bytes but are still invalid: the
    // first is an overlong form of U+0000, the second encodes the surrogate U+D800.
    EXPECT_FALSE(NSString::isValidUTF8("\xC0\x80"));
    EXPECT_FALSE(NSString::isValidUTF8("\xED\xA0\x80"));
    EXPECT_TRUE(NSString::isValidUTF8(text));
}

TEST(NSString, PercentEncodingWithTheNamedSets)
{
    // A missing result becomes "<nil>", so failures can be compared as strings like the other
    // results.
    auto encode = [](std::string_view text, const NSCharacterSet& set) {
        return NSString::stringByAddingPercentEncodingWithAllowedCharacters(text, set).value_or("<nil>");
    };
    // The sample mixes delimiters that the sets treat differently. The question mark survives only
    // in the query and fragment sets, the slash in those and the path set, and the square brackets
    // only in the host set. The percent sign is always encoded, so text that is already encoded
    // gets encoded again.
    const std::string sample = "a b/c?d#e&f=g+h;i%j\xC3\xA9@:[]";
    EXPECT_EQ(encode(sample, NSCharacterSet::URLQueryAllowedCharacterSet()), "a%20b/c?d%23e&f=g+h;i%25j%C3%A9@:%5B%5D");
    EXPECT_EQ(
        encode(sample, NSCharacterSet::URLPathAllowedCharacterSet()), "a%20b/c%3Fd%23e&f=g+h%3Bi%25j%C3%A9@:%5B%5D");
    EXPECT_EQ(
        encode(sample, NSCharacterSet::URLHostAllowedCharacterSet()), "a%20b%2Fc%3Fd%23e&f=g+h;i%25j%C3%A9%40:[]");
    EXPECT_EQ(encode(sample, NSCharacterSet::URLUserAllowedCharacterSet()),
        "a%20b%2Fc%3Fd%23e&f=g+h;i%25j%C3%A9%40%3A%5B%5D");
    EXPECT_EQ(encode(sample, NSCharacterSet::URLFragmentAllowedCharacterSet()),
        encode(sample, NSCharacterSet::URLQueryAllowedCharacterSet()));
    EXPECT_EQ(encode("line\nbreak", NSCharacterSet::URLPathAllowedCharacterSet()), "line%0Abreak");
    EXPECT_EQ(encode("\xFF", NSCharacterSet::URLPathAllowedCharacterSet()), "<nil>");

    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("a%20b%C3%A9%2f"), "a b\xC3\xA9/");
    // The first three have missing or wrong hex digits. The last two decode to bytes that are not
    // complete UTF-8.
    for (const char* bad : { "%", "%4", "%zz", "a%C3", "%FF" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NSString::stringByRemovingPercentEncoding(bad), std::nullopt);
    }
    // The byte version accepts any byte values. The expected string needs its length of 2, because
    // it would otherwise end at the zero byte.
    EXPECT_EQ(NSString::percentDecodingBytes("%FF%00"), std::string("\xFF\0", 2));
}

TEST(NSCharacterSet, WhitespaceAndNewlineSets)
{
    auto whitespace = NSCharacterSet::whitespaceCharacterSet();
    auto both = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    for (char32_t c : { U' ', U'\t', U'\u00A0', U'\u3000' }) {
        EXPECT_TRUE(whitespace.characterIsMember(c));
        EXPECT_TRUE(both.characterIsMember(c));
    }
    // Line breaks belong only to the combined set, and that includes the Unicode ones, next line
    // and line separator.
    for (char32_t c : { U'\n', U'\r', U'\u0085', U'\u2028' }) {
        EXPECT_FALSE(whitespace.characterIsMember(c));
        EXPECT_TRUE(both.characterIsMember(c));
    }
    EXPECT_FALSE(both.characterIsMember(U'a'));
    // The two bytes C3 A9 must be read as one member, U+00E9, and not as two separate characters.
    auto custom = NSCharacterSet::characterSetWithCharactersInString("x\xC3\xA9");
    EXPECT_TRUE(custom.characterIsMember(U'\u00E9'));
    EXPECT_FALSE(custom.invertedSet().characterIsMember(U'x'));
}
