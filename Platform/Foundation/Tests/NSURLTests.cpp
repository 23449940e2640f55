#include "NSURL.h"
#include "NSURLComponents.h"
#include "PlatformPaths.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>
#include <unistd.h>

TEST(NSURL, ParsesURIReferences)
{
    auto url = NSURL::URLWithString("Clickora://finderSync?type=5&index=-1#top");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "Clickora");
    EXPECT_EQ(url->host(), "finderSync");
    EXPECT_EQ(url->path(), "");
    EXPECT_EQ(url->query(), "type=5&index=-1");
    EXPECT_EQ(url->fragment(), "top");
    EXPECT_FALSE(url->isFileURL());

    url = NSURL::URLWithString("https://user:pw@example.com:8080/a%20b/c.tar.gz/?q=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), "example.com");
    EXPECT_EQ(url->port(), 8080);
    EXPECT_EQ(url->path(), "/a b/c.tar.gz");
    EXPECT_EQ(url->lastPathComponent(), "c.tar.gz");
    EXPECT_EQ(url->pathExtension(), "gz");
    EXPECT_EQ(url->absoluteString(), "https://user:pw@example.com:8080/a%20b/c.tar.gz/?q=1");

    url = NSURL::URLWithString("mailto:someone@example.com");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host(), std::nullopt);
    EXPECT_EQ(url->path(), "someone@example.com");

    url = NSURL::URLWithString("relative/path.txt");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), std::nullopt);
    EXPECT_TRUE(NSURL::URLWithString("http://[::1]:80/"));

    for (const char* invalid : { "", "a b", "http://exa mple.com/", "http://host/%zz", "1http://x", "http://h:8a/",
             "http://h/\xC3\xA9", "x://h/?a#b#c", "http://h/\"q\"", "ht tp://x", "http://[::1/" }) {
        SCOPED_TRACE(invalid);
        EXPECT_EQ(NSURL::URLWithString(invalid), nullptr);
    }
    EXPECT_TRUE(*NSURL::URLWithString("a://b") == *NSURL::URLWithString("a://b"));
    EXPECT_FALSE(*NSURL::URLWithString("a://b") == *NSURL::URLWithString("a://B"));
}

TEST(NSURL, FileURLsRoundTripEveryPath)
{
    TemporaryDirectory folder;
    const std::string hostile[] = {
        "/tmp/with blank/file.txt",
        "/tmp/hash#and?query%25/x",
        "/tmp/quote'double\"back\\slash",
        "/tmp/$(touch pwned)`id`;|&<>",
        "/tmp/line\nbreak\ttab",
        "/tmp/-leading",
        "/tmp/\xC3\xA9t\xC3\xA9/\xE4\xB8\xAD\xE6\x96\x87",
        "/tmp/not utf8 \xFF\xFE\x80",
    };
    for (const auto& path : hostile) {
        SCOPED_TRACE(path);
        auto url = NSURL::fileURLWithPath(path);
        ASSERT_TRUE(url);
        EXPECT_TRUE(url->isFileURL());
        EXPECT_EQ(url->path(), path);
        // The absolute string is a valid URL again and reads back the same.
        auto reparsed = NSURL::URLWithString(url->absoluteString());
        ASSERT_TRUE(reparsed);
        EXPECT_EQ(reparsed->path(), path);
    }
    EXPECT_EQ(NSURL::fileURLWithPath("/tmp/with blank/a#b")->absoluteString(), "file:///tmp/with%20blank/a%23b");

    // Directories get a trailing slash; path() drops it again.
    auto directory = NSURL::fileURLWithPath(folder.path());
    EXPECT_TRUE(directory->hasDirectoryPath());
    EXPECT_EQ(directory->path(), folder.path());
    EXPECT_FALSE(NSURL::fileURLWithPath(folder / "missing")->hasDirectoryPath());
    EXPECT_EQ(NSURL::fileURLWithPath("/")->absoluteString(), "file:///");

    // Relative paths are taken against the current directory.
    std::string previous(4096, '\0');
    ASSERT_TRUE(getcwd(previous.data(), previous.size()));
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    auto relative = NSURL::fileURLWithPath("a b.txt");
    auto here = NSURL::fileURLWithPath("");
    ASSERT_EQ(chdir(previous.c_str()), 0);
    char* resolved = realpath(folder.path().c_str(), nullptr);
    EXPECT_EQ(relative->path(), std::string(resolved) + "/a b.txt");
    EXPECT_EQ(here->path(), resolved);
    free(resolved);
}

TEST(NSURL, AppendingAndDeletingComponents)
{
    TemporaryDirectory folder;
    PlatformPaths::createDirectories(folder / "sub dir");
    auto base = NSURL::fileURLWithPath(folder.path());
    auto child = base->URLByAppendingPathComponent("sub dir");
    EXPECT_EQ(child->path(), folder / "sub dir");
    EXPECT_TRUE(child->hasDirectoryPath());
    auto file = child->URLByAppendingPathComponent("f#1.txt");
    EXPECT_FALSE(file->hasDirectoryPath());
    EXPECT_EQ(file->lastPathComponent(), "f#1.txt");
    EXPECT_EQ(file->URLByDeletingLastPathComponent()->absoluteString(), child->absoluteString());

    auto web = NSURL::URLWithString("https://h?x=1");
    EXPECT_EQ(web->URLByAppendingPathComponent("a b")->absoluteString(), "https://h/a%20b?x=1");
    EXPECT_EQ(
        NSURL::URLWithString("https://h/a/b/")->URLByDeletingLastPathComponent()->absoluteString(), "https://h/a/");
    EXPECT_EQ(NSURL::URLWithString("file:///")->URLByDeletingLastPathComponent()->absoluteString(), "file:///");
}

TEST(NSURLComponents, BuildsTheHandOffURL)
{
    NSURLComponents components;
    components.setScheme("Clickora");
    components.setHost("finderSync");
    components.setQueryItems(
        std::vector<NSURLQueryItem> { { "type", "5" }, { "index", "-1" }, { "subIndex", "10005" } });
    auto url = components.URL();
    ASSERT_TRUE(url);
    EXPECT_EQ(url->absoluteString(), "Clickora://finderSync?type=5&index=-1&subIndex=10005");
}

TEST(NSURLComponents, QueryValuesCannotAddItems)
{
    NSURLComponents components;
    components.setScheme("Packwell");
    components.setHost("finderSync");
    const std::string password = "p&w=1+2 #x%?/\xE5\xAF\x86";
    components.setQueryItems(
        std::vector<NSURLQueryItem> { { "index", "21" }, { "password", password }, { "flag", std::nullopt } });
    EXPECT_EQ(components.percentEncodedQuery(), "index=21&password=p%26w%3D1%2B2%20%23x%25?/%E5%AF%86&flag");
    auto url = components.URL();
    ASSERT_TRUE(url);

    auto parsed = NSURLComponents::componentsWithURL(*url);
    auto items = parsed->queryItems();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[1], (NSURLQueryItem { "password", password }));
    EXPECT_EQ((*items)[2], (NSURLQueryItem { "flag", std::nullopt }));

    components.setQueryItems(std::vector<NSURLQueryItem> {});
    EXPECT_EQ(components.URL()->absoluteString(), "Packwell://finderSync?");
    components.setQueryItems(std::nullopt);
    EXPECT_EQ(components.URL()->absoluteString(), "Packwell://finderSync");
}

TEST(NSURLComponents, ParsingAndInvalidCombinations)
{
    auto parsed = NSURLComponents::componentsWithString("Clickora://finderSync?type=2&index=10001&odd=%FF&=v&k=");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->scheme(), "Clickora");
    EXPECT_EQ(parsed->host(), "finderSync");
    auto items = *parsed->queryItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[1], (NSURLQueryItem { "index", "10001" }));
    EXPECT_EQ(items[2], (NSURLQueryItem { "odd", "%FF" }));
    EXPECT_EQ(items[3], (NSURLQueryItem { "", "v" }));
    EXPECT_EQ(items[4], (NSURLQueryItem { "k", "" }));
    EXPECT_EQ(NSURLComponents::componentsWithString("a b"), nullptr);
    EXPECT_EQ(NSURLComponents::componentsWithString("x://h?bad=%zz"), nullptr);

    NSURLComponents relativeWithHost;
    relativeWithHost.setHost("h");
    relativeWithHost.setPath("no/slash");
    EXPECT_EQ(relativeWithHost.URL(), nullptr);
    NSURLComponents doubleSlash;
    doubleSlash.setPath("//x");
    EXPECT_EQ(doubleSlash.URL(), nullptr);
    NSURLComponents badScheme;
    badScheme.setScheme("1x");
    badScheme.setHost("h");
    EXPECT_EQ(badScheme.URL(), nullptr);

    NSURLComponents path;
    path.setScheme("file");
    path.setHost("");
    path.setPath("/a b/c?d");
    EXPECT_EQ(path.URL()->absoluteString(), "file:///a%20b/c%3Fd");
    EXPECT_EQ(path.URL()->path(), "/a b/c?d");
}

TEST(NSURLLoggable, SecretsAreMasked)
{
    struct Case {
        const char* text;
        const char* logged;
    } cases[] = {
        { "Packwell://finderSync?index=2&password=hunter2", "Packwell://finderSync?index=2&password=***" },
        { "https://u:pw@host/p?Token=abc&x=1#frag", "https://u:***@host/p?Token=***&x=1#frag" },
        { "https://user@host/?q=password", "https://user@host/?q=password" },
        { "no url at all ?pwd=1", "no url at all ?pwd=***" },
        { "Clickora://finderSync?type=5&index=0", "Clickora://finderSync?type=5&index=0" },
        { "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSURL::loggableString(c.text), c.logged);
    }
}
