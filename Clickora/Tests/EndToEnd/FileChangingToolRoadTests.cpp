// The toolbox tools that change files, clicked in the Finder stand-in and carried out by the application on
// real files: cut and paste through the Finder, dissolve, permanent delete, hiding, name repair and the
// digests of file information.
#include "EndToEndTest.h"

#include "FinderMetadata.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Passed to posix_spawnp so that the digest tool runs with the test's own environment.
extern char** environ;

namespace {

// An empty answer counts as not hidden, so waiting for hidden() to become true needs a definite
// yes.
bool hidden(const std::string& path) { return FinderMetadata::isHidden(path).value_or(false); }

// The digest coreutils gives for the file, read on its standard input: the first field of the output.
std::string coreutilsDigest(const std::string& tool, const std::string& path)
{
    int output[2];
    if (::pipe(output) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file becomes the tool's standard input, so its name is not on the command line:
    // "-rf.txt" cannot be taken for an option, and the output has no escaped file name to parse.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, path.c_str(), O_RDONLY, 0);
    // File actions run in the order they were added: standard output must be attached to the pipe
    // before the tool starts.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // argv needs writable characters, which the const parameter cannot give.
    std::string program = tool;
    char* argv[] = { program.data(), nullptr };
    pid_t pid = 0;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    // The parent's write end is closed by now. Were it still open, the pipe would keep a writer
    // and the read loop would not see the end of the output after the tool exits.
    std::string text;
    char buffer[256];
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(count));
    ::close(output[0]);
    // Reaps the child once its output is drained. After a failed spawn there is none, and waitpid
    // with a pid of 0 would wait for some other child of the process group.
    if (started)
        ::waitpid(pid, nullptr, 0);
    // Without a space, find gives npos and the whole text comes back, which is empty when the tool
    // did not start.
    return text.substr(0, text.find(' '));
}

// The item list as text, or the error, so that a failed search prints something useful. Callers
// search for neighbouring keys and thus depend on the key order of description().
std::string listing(FinderDriver& finder)
{
    auto result = finder.command("list");
    return result.ok() && result.value.find("items") ? result.value.find("items")->description() : result.error;
}

} // namespace

TEST_F(EndToEndTest, CutThenPasteMovesTheItemsThroughTheFinder)
{
    auto a = makeFile("a.txt", "a");
    auto b = makeFile("b b.txt", "b");
    auto downloads = home() + "/Downloads";
    // Takes the name a.txt in the target folder, so the moved file has to end up as "a 2.txt" and
    // leave this one untouched.
    std::ofstream(downloads + "/a.txt") << "already there";
    setAccessibility(true);
    // Answers are used up in order: Documents comes first because Cut works there before Paste
    // reaches Downloads.
    answer({ documents(), downloads });

    ASSERT_TRUE(click("items", { "a.txt", "b b.txt" }, { "Cut" }).ok());
    // The click returns before the application has acted, so the stored paths are polled. They
    // must match in selection order too.
    ASSERT_TRUE(waitUntil([&] {
        auto cut = groupSuite()->objectForKey("FileCut");
        return cut && *cut == Value(Array { Value(a), Value(b) });
    })) << applicationLog();

    // A right-click on the other folder's background offers Paste and leaves where it was made, so that the
    // Finder's window for that folder is the one its keys reach.
    ASSERT_TRUE(finder().open(downloads).ok());
    // With nothing selected, the menu is the one for the folder's background.
    ASSERT_TRUE(finder().select({}).ok());
    auto menu = finder().menu("container");
    ASSERT_TRUE(menu.ok()) << menu.error;
    ASSERT_NE(menu.value.description().find("Paste"), std::string::npos) << menu.value.description();
    ASSERT_TRUE(waitUntil([&] { return groupSuite()->objectForKey("FinderSyncMouseLocation").has_value(); }));
    finder().command("clicks");
    ASSERT_TRUE(finder().click({ "Paste" }).ok());
    auto moved = finder().keys(1);
    ASSERT_TRUE(moved.ok()) << moved.error << "\n" << applicationLog();
    // The cut list is emptied once the paste is through, which makes it the signal that the files
    // can be checked.
    ASSERT_TRUE(waitUntil([&] { return !groupSuite()->objectForKey("FileCut"); })) << applicationLog();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(contentsOf(downloads + "/a.txt"), "already there");
    EXPECT_EQ(contentsOf(downloads + "/a 2.txt"), "a");
    EXPECT_EQ(contentsOf(downloads + "/b b.txt"), "b");
    EXPECT_TRUE(waitUntil([&] { return applicationLog().find("playing Volume Mount") != std::string::npos; }))
        << applicationLog();
    EXPECT_FALSE(groupSuite()->objectForKey("FinderSyncMouseLocation"));
    // Button 0 is the left one: the paste has to click in the Finder as well as send keys.
    auto clicks = finder().command("clicks");
    EXPECT_NE(clicks.value.description().find("\"button\": 0"), std::string::npos) << clicks.value.description();
}

TEST_F(EndToEndTest, DissolveAndPermanentDelete)
{
    auto folder = documents() + "/Album";
    fs::create_directories(folder + "/Inner");
    std::ofstream(folder + "/a.txt") << "album's a";
    std::ofstream(folder + "/Inner/deep.txt") << "deep";
    makeFile("a.txt", "documents' a");
    answer({ documents() });

    ASSERT_TRUE(click("items", { "Album" }, { "Dissolve Folder" }).ok());
    // The folder's disappearance marks the end of the tool, so the moved files are checked without
    // further waiting.
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(folder); })) << applicationLog();
    EXPECT_EQ(contentsOf(documents() + "/a.txt"), "documents' a");
    EXPECT_EQ(contentsOf(documents() + "/a 2.txt"), "album's a");
    // One level is dissolved: Inner moves up as a whole and deep.txt stays inside it.
    EXPECT_EQ(contentsOf(documents() + "/Inner/deep.txt"), "deep");

    // The stored choice asks first: cancelled, nothing goes; confirmed, both go.
    answer({ "2" });
    ASSERT_TRUE(click("items", { "a 2.txt", "Inner" }, { "Permanent Delete" }).ok());
    // The logged question shows that the tool got as far as asking. Without this, files still in
    // place could just mean that nothing had happened yet.
    ASSERT_TRUE(waitUntil([&] {
        return applicationLog().find("The files you selected will be permanently deleted!") != std::string::npos;
    })) << applicationLog();
    // Acts as a barrier: once this later request has shown its result, the cancelled delete has
    // been handled, and the files found below are really spared.
    EXPECT_TRUE(copyPathThroughHandOff(documents())) << applicationLog();
    EXPECT_TRUE(fs::exists(documents() + "/a 2.txt"));
    EXPECT_TRUE(fs::exists(documents() + "/Inner"));
    answer({ "1" });
    ASSERT_TRUE(click("items", { "a 2.txt", "Inner" }, { "Permanent Delete" }).ok());
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(documents() + "/Inner"); })) << applicationLog();
    EXPECT_FALSE(fs::exists(documents() + "/a 2.txt"));
    // Not selected, so it must survive beside the deleted "a 2.txt".
    EXPECT_TRUE(fs::exists(documents() + "/a.txt"));
    EXPECT_TRUE(waitUntil([&] { return applicationLog().find("empty trash") != std::string::npos; }))
        << applicationLog();
}

TEST_F(EndToEndTest, HideToolsAndTheExtensionFlagShowInTheFinder)
{
    auto a = makeFile("a.txt");
    auto b = makeFile("b.md");
    answer({ documents() });

    ASSERT_TRUE(click("items", { "a.txt" }, { "Hide Selected Files" }).ok());
    ASSERT_TRUE(waitUntil([&] { return hidden(a); })) << applicationLog();
    ASSERT_TRUE(finder().open(documents()).ok());
    EXPECT_NE(listing(finder()).find("\"hidden\": true, \"name\": \"a.txt\""), std::string::npos) << listing(finder());
    ASSERT_TRUE(click("items", { "a.txt" }, { "Unhide Selected Files" }).ok());
    ASSERT_TRUE(waitUntil([&] { return !hidden(a); })) << applicationLog();

    ASSERT_TRUE(click("items", { "b.md" }, { "Hide/Show file extension" }).ok());
    // The fallback is false here and true in the wait for the flag to clear, so an unknown state
    // satisfies neither.
    ASSERT_TRUE(waitUntil([&] { return FinderMetadata::isExtensionHidden(b).value_or(false); })) << applicationLog();
    // The shown name loses its extension while the file is still b.md on disk, which is why the
    // next click selects it by that name.
    EXPECT_NE(listing(finder()).find("\"displayName\": \"b\""), std::string::npos) << listing(finder());
    ASSERT_TRUE(click("items", { "b.md" }, { "Hide/Show file extension" }).ok());
    ASSERT_TRUE(waitUntil([&] { return !FinderMetadata::isExtensionHidden(b).value_or(true); })) << applicationLog();

    // The folder's background menu hides and unhides every item of the folder.
    ASSERT_TRUE(click("container", {}, { "Hide All Files" }).ok());
    ASSERT_TRUE(waitUntil([&] { return hidden(a) && hidden(b); })) << applicationLog();
    ASSERT_TRUE(click("container", {}, { "Unhide All Files" }).ok());
    ASSERT_TRUE(waitUntil([&] { return !hidden(a) && !hidden(b); })) << applicationLog();
}

TEST_F(EndToEndTest, GarbledNamesAreRepaired)
{
    // 中文 in UTF-8 bytes shown as Latin-1, in GB 18030 bytes shown as Latin-1, and percent-escaped.
    makeFile("\xc3\xa4\xc2\xb8\xc2\xad\xc3\xa6\xc2\x96\xc2\x87.txt", "utf-8");
    // Both garbled forms repair to the same stem, so the different extensions keep the two results
    // from colliding.
    makeFile("\xc3\x96\xc3\x90\xc3\x8e\xc3\x84.md", "gb18030");
    makeFile("%E6%8A%A5%E5%91%8A.pdf", "escaped");
    // Nothing to repair here: the name must come through unchanged.
    makeFile("fine.txt", "fine");
    answer({ documents() });
    ASSERT_TRUE(click("items",
        { "\xc3\xa4\xc2\xb8\xc2\xad\xc3\xa6\xc2\x96\xc2\x87.txt", "\xc3\x96\xc3\x90\xc3\x8e\xc3\x84.md",
            "%E6%8A%A5%E5%91%8A.pdf", "fine.txt" },
        { "Fix garbled filename" })
                    .ok());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(documents() + "/报告.pdf"); })) << applicationLog();
    EXPECT_EQ(contentsOf(documents() + "/中文.txt"), "utf-8");
    EXPECT_EQ(contentsOf(documents() + "/中文.md"), "gb18030");
    EXPECT_EQ(contentsOf(documents() + "/报告.pdf"), "escaped");
    // The full listing also proves that no garbled name is left beside a repaired one. The names
    // sort by bytes, so the ASCII one comes first.
    EXPECT_EQ(names(documents()), (std::vector<std::string> { "fine.txt", "中文.md", "中文.txt", "报告.pdf" }));
}

TEST_F(EndToEndTest, FileInformationShowsTheSameDigestsAsCoreutils)
{
    auto a = makeFile("a b.txt", std::string(100000, 'a'));
    // The literal holds no zero byte, at which the conversion to std::string would stop.
    auto c = makeFile("c.bin", "\x01\x02\x03");
    answer({ documents(), "1" });
    ASSERT_TRUE(click("items", { "a b.txt", "c.bin" }, { "File Information", "SHA256" }).ok());
    // One "name :" line and one digest line per file, in selection order, with no newline at the
    // end.
    auto expected = "a b.txt :\n" + coreutilsDigest("sha256sum", a) + "\nc.bin :\n" + coreutilsDigest("sha256sum", c);
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == expected; })) << applicationLog();

    // Only the dialog's "1" is needed this time; Documents was already answered for in the first
    // run.
    answer({ "1" });
    ASSERT_TRUE(click("items", { "c.bin" }, { "File Information", "MD5" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == "c.bin :\n" + coreutilsDigest("md5sum", c); }))
        << applicationLog();
    EXPECT_NE(applicationLog().find("SHA256"), std::string::npos);
}

// Names a shell would split, expand or run, and a leading "-" a tool would read as an option.
TEST_F(EndToEndTest, FileChangingToolsOnHostileNames)
{
    const std::vector<std::string> names { "with space.txt", "it's \"quoted\".txt", "$(touch pwned).txt",
        "`touch pwned`.txt", "semi;touch pwned&.txt", "-rf.txt" };
    auto folder = documents() + "/$(touch pwned) `id` dir";
    fs::create_directories(folder);
    // Each file contains its own name, so later comparisons also notice files that were swapped or
    // overwritten.
    for (auto& name : names)
        std::ofstream(folder + "/" + name) << name;
    // Kept out of the names list: this file is not selected itself and travels only with the
    // folder when that is dissolved.
    std::ofstream(folder + "/bad\xff\xfe.txt") << "not utf-8";
    auto dir = fs::path(folder).filename().string();

    // Digests of every name.
    ASSERT_TRUE(finder().open(folder).ok());
    // This selection is made once and serves the three menus below, each opened anew before its
    // click.
    ASSERT_TRUE(finder().select(names).ok());
    ASSERT_TRUE(finder().menu("items").ok());
    answer({ folder, "1" });
    ASSERT_TRUE(finder().click({ "File Information", "SHA1" }).ok());
    std::string expected;
    for (auto& name : names)
        expected += (expected.empty() ? "" : "\n") + name + " :\n" + coreutilsDigest("sha1sum", folder + "/" + name);
    EXPECT_TRUE(waitUntil([&] { return pasteboardString() == expected; })) << applicationLog();

    // Hidden and shown again, the extension flag flipped; the names themselves stay.
    ASSERT_TRUE(finder().menu("items").ok());
    ASSERT_TRUE(finder().click({ "Hide Selected Files" }).ok());
    for (auto& name : names)
        EXPECT_TRUE(waitUntil([&] { return hidden(folder + "/" + name); })) << name << applicationLog();
    ASSERT_TRUE(finder().menu("items").ok());
    // These names need no repair, so there is no change to poll for. The path handed off next
    // shows when the tool has finished, and only then does finding every file under its old name
    // mean something.
    ASSERT_TRUE(finder().click({ "Fix garbled filename" }).ok());
    EXPECT_TRUE(copyPathThroughHandOff(folder)) << applicationLog();
    for (auto& name : names)
        EXPECT_EQ(contentsOf(folder + "/" + name), name);

    // Dissolved into Documents: every file arrives, byte for byte.
    answer({ documents() });
    ASSERT_TRUE(click("items", { dir }, { "Dissolve Folder" }).ok());
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(folder); })) << applicationLog();
    for (auto& name : names)
        EXPECT_EQ(contentsOf(documents() + "/" + name), name);
    EXPECT_EQ(contentsOf(documents() + "/bad\xff\xfe.txt"), "not utf-8");
    // A file called "pwned" would show that a command embedded in one of the names had been run.
    EXPECT_EQ(pwnedFiles(), std::vector<std::string> {});
}
