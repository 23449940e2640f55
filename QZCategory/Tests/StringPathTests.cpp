/*
 * Checks path splitting and joining, URLs made from paths, quoting for the shell, and the parser
 * that turns pasted shell text back into paths. Quoting is tested in three ways: against fixed
 * text, through a real /bin/sh, and by feeding the quoted form to the parser. One list of awkward
 * paths serves the URL, shell and read-back tests, and the URL and read-back tests skip the
 * entries their format cannot carry.
 */
#include "String+Path.h"
#include "TemporaryDirectory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that the shell inherits the environment of the test program.
extern char** environ;

namespace {

// Runs `/bin/sh -c <command>` in `directory` and returns what it wrote on standard output.
std::string runShell(const std::string& command, const std::string& directory)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "<pipe failed>";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these actions in the order they were added: standard output must be
    // attached to the pipe before the original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // Changes the directory of the child alone, so a file made by a relative name such as "pwned"
    // lands in `directory`.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    const char* argv[] = { "sh", "-c", command.c_str(), nullptr };
    pid_t pid = 0;
    // posix_spawn returns an error number instead of setting errno; a nonzero result means there
    // is no child to wait for.
    int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write end before reading, otherwise the loop below never sees the
    // end of the stream.
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count;
    // Drains the pipe before waiting: a child with more output than the pipe holds would block,
    // and waiting for it first would never end.
    while ((count = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(count));
    close(fds[0]);
    if (spawned == 0)
        waitpid(pid, nullptr, 0);
    return output;
}

// Entries containing "touch pwned" leave a file behind if a shell runs them instead of taking them
// as text. The others cover quotes, option-like names, line breaks, patterns and bytes that are
// not UTF-8.
const std::string kHostilePaths[] = {
    "it's",
    "a b",
    "",
    "'",
    "''''",
    "/x/$(touch pwned)/y",
    "/x/`touch pwned`",
    "/x; touch pwned",
    "/x | touch pwned",
    "/x && touch pwned &",
    "-n",
    "--help",
    "/tab\there/\"dq\"/back\\slash/$HOME/${HOME}",
    "/line\nbreak\n",
    "/glob/*?[a]{b,c}~",
    "/non utf8/\xFF\xFE\x80",
    "/\xE4\xB8\xAD\xE6\x96\x87/\xC3\xA9",
    "'\\''",
};

} // namespace

TEST(StringPath, PlatformPathOperationsAsTheTablesSay)
{
    EXPECT_EQ(String::lastPathComponent("/a/b/c.txt"), "c.txt");
    EXPECT_EQ(String::pathExtension("/a/b/c.txt"), "txt");
    EXPECT_EQ(String::deletingPathExtension("/a/b/c.txt"), "/a/b/c");
    EXPECT_EQ(String::deletingLastPathComponent("/a/b/c.txt"), "/a/b");
    // A trailing slash does not count as an empty last component: "/a/b/" is treated as "/a/b".
    EXPECT_EQ(String::lastPathComponent("/a/b/"), "b");
    EXPECT_EQ(String::pathExtension("/a/b/"), "");
    EXPECT_EQ(String::deletingLastPathComponent("/a/b/"), "/a");
    EXPECT_EQ(String::lastPathComponent("/"), "/");
    EXPECT_EQ(String::deletingLastPathComponent("/"), "/");
    EXPECT_EQ(String::deletingLastPathComponent("c.txt"), "");
    EXPECT_EQ(String::pathComponents("/a/b"), (std::vector<std::string> { "/", "a", "b" }));
    EXPECT_EQ(String::appendingPathComponent("/a", "c.txt"), "/a/c.txt");
    EXPECT_EQ(String::appendingPathComponent("/a/", "c.txt"), "/a/c.txt");
    // The extension is added after an existing one, not put in its place.
    EXPECT_EQ(String::appendingPathExtension("/a/c.old", "txt"), "/a/c.old.txt");
    EXPECT_EQ(String::appendingPathExtension("", "txt"), std::nullopt);
}

TEST(StringPath, UrlsOfPathsAndTexts)
{
    for (const auto& path : kHostilePaths) {
        // The emptiness test comes first because front() and back() need at least one character.
        // Relative paths and paths ending in a line break are left out of the round trip.
        if (path.empty() || path.front() != '/' || path.back() == '\n')
            continue;
        SCOPED_TRACE(path);
        auto url = String::fileUrl(path);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->path(), path);
    }
    EXPECT_TRUE(String::fileUrl("relative name")->isFileURL());
    EXPECT_EQ(String::url("Clickora://finderSync?type=5&index=3")->host(), "finderSync");
    EXPECT_EQ(String::url("not a url"), nullptr);
    EXPECT_EQ(String::url(""), nullptr);
}

TEST(StringPath, ShellFilePathQuotesAsOneWord)
{
    // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote
    // added and the quoting reopened: 'it' then \' then 's'.
    EXPECT_EQ(String::shellFilePath("it's"), "'it'\\''s'");
    EXPECT_EQ(String::shellFilePath("a b"), "'a b'");
    EXPECT_EQ(String::shellFilePath(""), "''");
    // Dollar, backslash, double quote and line break mean nothing special between single quotes
    // and pass unchanged.
    EXPECT_EQ(String::shellFilePath("$x\\\"\n"), "'$x\\\"\n'");
}

TEST(StringPath, ShellFilePathStandsForExactlyItsTextInARealShell)
{
    TemporaryDirectory folder;
    for (const auto& path : kHostilePaths) {
        SCOPED_TRACE(path);
        // A second word shows that the quoted text stayed one word and ended where it should.
        auto output = runShell("printf '%s|' " + String::shellFilePath(path) + " end", folder.path());
        // printf repeats its format for each argument, so "a b" as one word gives "a b|end|",
        // while a split would give "a|b|end|".
        EXPECT_EQ(output, path + "|end|");
        struct stat info { };
        // A nonzero result means the file does not exist. The folder is shared by the whole loop,
        // so once the file appears the later paths report it too.
        EXPECT_NE(stat((folder / "pwned").c_str(), &info), 0) << "the shell ran part of the path";
    }
}

TEST(StringPath, ParseFilePathsSplitsShellWords)
{
    using List = std::vector<std::string>;
    struct Case {
        const char* text;
        List paths;
    };
    // Words are split and unquoted but nothing is expanded: $HOME, *.txt and ~ stay as typed.
    // Within double quotes a backslash disappears before a quote, backslash, dollar, backtick or
    // line break and stays before other letters, as in \z. A line break separates paths even
    // between single quotes, and an unclosed quote voids the whole result, including a complete
    // "/a" before it.
    const Case cases[] = {
        { "/a/b\n/c/d", { "/a/b", "/c/d" } },
        { "/a/b /c/d", { "/a/b", "/c/d" } },
        { "'/x y/z'", { "/x y/z" } },
        { "/x\\ y", { "/x y" } },
        { "  \t/a\t\t/b  \n\n", { "/a", "/b" } },
        { "/a/$HOME/$(rm -rf x)/`id`", { "/a/$HOME/$(rm", "-rf", "x)/`id`" } },
        { "\"/a/$HOME/$(id)/`id`\"", { "/a/$HOME/$(id)/`id`" } },
        { "~/a *.txt {a,b} #c ;d |e &f (g) <h >i",
            { "~/a", "*.txt", "{a,b}", "#c", ";d", "|e", "&f", "(g)", "<h", ">i" } },
        { "\"/a \\\"b\\\" \\\\ \\$x \\`y\\` \\z\"", { "/a \"b\" \\ $x `y` \\z" } },
        { "'it'\\''s'", { "it's" } },
        { "'/a\nb'", { "/a", "b" } },
        { "/long\\\nname", { "/longname" } },
        { "\"/long\\\nname\"", { "/longname" } },
        { "'a'\"b\"c\\d", { "abcd" } },
        { "/ends/with\\", { "/ends/with\\" } },
        { "", {} },
        { "   ", {} },
        { "''", {} },
        { "'' \"\"", {} },
        { "/a 'unclosed", {} },
        { "/a \"unclosed", {} },
        { "\"/a\\\"", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String::parseFilePaths(c.text), c.paths);
    }
}

TEST(StringPath, ParseFilePathsReadsBackWhatShellFilePathWrote)
{
    std::string pasted;
    std::vector<std::string> expected;
    for (const auto& path : kHostilePaths) {
        // The parser drops empty words and splits at line breaks even when quoted, so such paths
        // cannot come back.
        if (path.empty() || path.find('\n') != std::string::npos)
            continue;
        // Separators alternate by the number of paths already written: a space after the first, a
        // line break after the second. The one left at the end must not yield an extra path.
        pasted += String::shellFilePath(path) + (expected.size() % 2 ? "\n" : " ");
        expected.push_back(path);
    }
    EXPECT_EQ(String::parseFilePaths(pasted), expected);
}
