// The toolbox tools that change files (cut and paste, dissolve, permanent delete, hiding, name repair) and
// file information, on real files in the run's home.
#include "AVAudioPlayer.h"
#include "Digest.h"
#include "ExecutorTestFixture.h"
#include "FinderMetadata.h"
#include "FinderToolModel.h"
#include "LogCapture.h"
#include "NSPasteboard.h"
#include "NSScrollView.h"
#include "NSTextView.h"
#include "NSUserDefaults.h"
#include "QZUserDefaults.h"
#include "Session.h"
#include "String+Path.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// Runs one toolbox tool at a time and reads back what it left: files, hidden flags, modes and the
// stored cut. The cut and the mouse location live in the group defaults, which the base fixture
// does not clear, so both keys are removed before and after each test.
class FileChangingToolTest : public ExecutorTestFixture {
protected:
    void SetUp() override
    {
        ExecutorTestFixture::SetUp();
        for (auto* key : { "FileCut", "FinderSyncMouseLocation" })
            QZUserDefaults::shared().removeObjectForGroupKey(key);
    }
    void TearDown() override
    {
        for (auto* key : { "FileCut", "FinderSyncMouseLocation" })
            QZUserDefaults::shared().removeObjectForGroupKey(key);
        ExecutorTestFixture::TearDown();
    }

    // Builds a new model for each call, so one run reaches the next only through stored state such
    // as the defaults, the pasteboard and the files. An empty option stands for a choice that was
    // never stored. A tool may leave work on the clock, so tests that need its end advance the
    // clock themselves.
    static void run(FinderToolType type, const std::vector<std::string>& paths, std::optional<std::int64_t> option = {})
    {
        auto tool = std::make_shared<FinderToolModel>(type, true);
        tool->setSelectOptionIndex(option);
        tool->execute(paths);
    }
    // Makes the missing parent folders, replaces the contents of a file that exists, and returns
    // the path so that a test can name the file in one step.
    static std::string write(const std::string& path, const std::string& contents = "x")
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void setAccessibility(bool granted)
    {
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(
            Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(granted) } })
                .ok());
    }
    // A path whose flag cannot be read counts as not hidden.
    static bool hidden(const std::string& path) { return FinderMetadata::isHidden(path).value_or(false); }
    static bool extensionHidden(const std::string& path)
    {
        return FinderMetadata::isExtensionHidden(path).value_or(false);
    }
    // Keeps the permission bits together with the set-user-ID, set-group-ID and sticky bits,
    // without the file type. A failed stat gives 0.
    static unsigned mode(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    static std::vector<std::string> storedCut()
    {
        auto value = QZUserDefaults::shared().objectForGroupKey("FileCut");
        std::vector<std::string> paths;
        if (value && value->array()) {
            // An element that is no string stays in the result as a marker, so a comparison of
            // paths fails instead of passing over it. An absent value, or one that is no array,
            // gives an empty list.
            for (auto& element : *value->array())
                paths.push_back(element.string() ? *element.string() : "(not a string)");
        }
        return paths;
    }
};

// MARK: Cut and paste

TEST_F(FileChangingToolTest, CutStoresThePathsAndHidesOnlyWhenAsked)
{
    // Only option 1 hides; an absent option and option 0 just store the paths. Each cut replaces
    // the stored list and does not add to it: after { a, b } a cut of { a } leaves a alone.
    auto a = write(m_work + "/a.txt");
    auto b = write(m_work + "/b b.txt");
    run(FinderToolType::cut, { a, b });
    EXPECT_THAT(storedCut(), ElementsAre(a, b));
    EXPECT_FALSE(hidden(a));
    run(FinderToolType::cut, { a }, 0);
    EXPECT_THAT(storedCut(), ElementsAre(a));
    EXPECT_FALSE(hidden(a));
    run(FinderToolType::cut, { a, b }, 1);
    EXPECT_THAT(storedCut(), ElementsAre(a, b));
    EXPECT_TRUE(hidden(a));
    EXPECT_TRUE(hidden(b));
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FileChangingToolTest, ANewCutShowsTheItemsTheEarlierCutHid)
{
    auto a = write(m_work + "/a.txt");
    auto b = write(m_work + "/b.txt");
    auto c = write(m_work + "/c.txt");
    // The items of the earlier cut must show again whatever the new cut's own option is, so all
    // three choices are tried after a cut that hid a and b.
    for (auto option :
        { std::optional<std::int64_t>(1), std::optional<std::int64_t>(0), std::optional<std::int64_t>() }) {
        SCOPED_TRACE(option ? std::to_string(*option) : "absent");
        run(FinderToolType::cut, { a, b }, 1);
        ASSERT_TRUE(hidden(a) && hidden(b));
        run(FinderToolType::cut, { c }, option);
        EXPECT_FALSE(hidden(a));
        EXPECT_FALSE(hidden(b));
        EXPECT_EQ(hidden(c), option == std::optional<std::int64_t>(1));
        EXPECT_THAT(storedCut(), ElementsAre(c));
        // After the round with option 1 c is hidden. Clearing the flag by hand lets the next round
        // start from a visible c without relying on the rule under test.
        FinderMetadata::setHidden(c, false);
    }
}

TEST_F(FileChangingToolTest, CutWithRefusedAccessStoresAndHidesNothing)
{
    auto a = write(m_locked + "/a.txt");
    // The Locked folder has no stored grant, so the tool has to ask through the open panel.
    // Cancelling it must end the cut before the paths are stored or the flag is set.
    m_scripted->cancelPanel();
    run(FinderToolType::cut, { a }, 1);
    clock().runUntilIdle();
    EXPECT_THAT(storedCut(), IsEmpty());
    EXPECT_FALSE(hidden(a));
}

// Without a Finder to carry the move out, nothing arrives: the cut stays pending and the paste fails aloud.
TEST_F(FileChangingToolTest, PasteThatNothingArrivesForKeepsTheCut)
{
    auto a = write(m_work + "/from/a.txt");
    auto destination = m_work + "/to";
    fs::create_directories(destination);
    run(FinderToolType::cut, { a }, 1);
    // The location is used up by a paste that gets past the permission check. The first paste
    // below stops at the alert and leaves it stored together with the cut; the second one removes
    // it.
    QZUserDefaults::shared().setObjectForGroupKey(Value("{300, 400}"), "FinderSyncMouseLocation");
    LogCapture log;

    // Without accessibility only the permission alert is shown.
    setAccessibility(false);
    m_scripted->answerAlertWithButton("Cancel");
    run(FinderToolType::paste, { destination });
    EXPECT_THAT(storedCut(), ElementsAre(a));
    EXPECT_TRUE(QZUserDefaults::shared().objectForGroupKey("FinderSyncMouseLocation").has_value());

    setAccessibility(true);
    run(FinderToolType::paste, { destination });
    EXPECT_FALSE(QZUserDefaults::shared().objectForGroupKey("FinderSyncMouseLocation").has_value());
    // The item is made visible again and its original URL is on the pasteboard as soon as the
    // paste returns, before the outcome is known.
    EXPECT_FALSE(hidden(a));
    auto urls = NSPasteboard::generalPasteboard()->readURLs();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]->path(), a);
    EXPECT_TRUE(sounds().empty());
    // The tool gives the move time to arrive before it reports. After 5 seconds there is still no
    // verdict; after 5 + 6 = 11 seconds the failure is logged and heard, so the limit lies between
    // the two.
    clock().advance(5);
    EXPECT_TRUE(sounds().empty());
    clock().advance(6);
    EXPECT_THAT(storedCut(), ElementsAre(a));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(log.contains("Finder paste failed: not moved into " + destination));
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff"));
}

TEST_F(FileChangingToolTest, PasteWithoutAPendingCutDoesNothing)
{
    // Three stored values that hold no usable path: an empty array, a string where an array
    // belongs, and an array whose element is a number.
    for (auto& stored : { Value(Array {}), Value("/x/a.txt"), Value(Array { Value(3) }) }) {
        SCOPED_TRACE(stored.description());
        QZUserDefaults::shared().setObjectForGroupKey(stored, "FileCut");
        // The marker text shows that the paste stopped before it wrote to the pasteboard.
        NSPasteboard::generalPasteboard()->setString("kept");
        run(FinderToolType::paste, { m_work });
        clock().runUntilIdle();
        EXPECT_EQ(NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString), "kept");
    }
    EXPECT_TRUE(m_scripted->alerts().empty());
    EXPECT_TRUE(sounds().empty());
}

// MARK: Dissolve folder and delete directly

TEST_F(FileChangingToolTest, DissolveMovesEverythingUpUnderFreeNamesDeepestFolderFirst)
{
    auto x = m_work + "/x";
    write(x + "/a.txt", "x's a");
    write(x + "/A/a.txt", "A's a");
    write(x + "/A/.env", "env");
    write(x + "/A/B/inner.txt", "inner");
    write(x + "/A/B/a.txt", "B's a");
    // The parent is named before its subfolder, yet B has to be emptied first. Its a.txt meets A's
    // a.txt and becomes "a 2.txt", and its inner.txt moves up unchanged. When A is emptied into x,
    // both "a.txt" and "a 2.txt" are spoken for, so A's own a.txt ends as "a 3.txt". Dot files
    // move too, and one sound covers both folders.
    run(FinderToolType::dissolveFolder, { x + "/A", x + "/A/B" });

    EXPECT_THAT(contents(x), ElementsAre(".env", "a 2.txt", "a 3.txt", "a.txt", "inner.txt"));
    EXPECT_EQ(read(x + "/a.txt"), "x's a");
    // B's a.txt came into A as "a 2.txt" first, and kept that name in x.
    EXPECT_EQ(read(x + "/a 2.txt"), "B's a");
    EXPECT_EQ(read(x + "/a 3.txt"), "A's a");
    EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff"));
}

TEST_F(FileChangingToolTest, DissolveStopsAtTheFirstFailure)
{
    auto file = write(m_work + "/file.txt");
    write(m_work + "/Folder/kept.txt");
    LogCapture log;
    // The plain file cannot be dissolved and comes first at the same depth, so the folder after it
    // must keep its contents.
    run(FinderToolType::dissolveFolder, { file, m_work + "/Folder" });
    EXPECT_TRUE(log.contains("解散文件夹失败: "));
    EXPECT_THAT(contents(m_work), ElementsAre("Folder", "file.txt"));
    EXPECT_THAT(contents(m_work + "/Folder"), ElementsAre("kept.txt"));
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff"));
}

TEST_F(FileChangingToolTest, PermanentDeleteAsksUnlessTheStoredChoiceSaysNot)
{
    struct Case {
        const char* name;
        std::optional<std::int64_t> option;
        const char* answer; // nullptr: no question
        bool deleted;
    };
    // Only the stored choice 1 skips the question. Choice 0, no choice and the unknown 7 all ask,
    // so a value the tool does not know never deletes without a confirmation.
    const Case cases[] {
        { "asked, cancelled", 0, "Cancel", false },
        { "asked, confirmed", 0, "Sure", true },
        { "no stored choice: asked", std::nullopt, "Cancel", false },
        { "an unknown choice: asked", 7, "Sure", true },
        { "do not ask", 1, nullptr, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        AVAudioPlayer::clearPlayLog();
        // Both items are written anew in each round, because the round before may have deleted
        // them.
        auto a = write(m_work + "/a.txt");
        auto folder = m_work + "/Folder";
        write(folder + "/inside.txt");
        // The presenter keeps the alerts of all rounds, so the check compares against the count
        // before the run: one more when a question is due, the same number when not.
        auto asked = m_scripted->alerts().size();
        if (c.answer)
            m_scripted->answerAlertWithButton(c.answer);
        run(FinderToolType::deleteDirectly, { a, folder }, c.option);
        ASSERT_EQ(m_scripted->alerts().size(), asked + (c.answer ? 1 : 0));
        if (c.answer) {
            EXPECT_EQ(m_scripted->alerts().back().messageText, "Kind tips");
            EXPECT_EQ(
                m_scripted->alerts().back().informativeText, "The files you selected will be permanently deleted!");
        }
        EXPECT_EQ(fs::exists(a), !c.deleted);
        EXPECT_EQ(fs::exists(folder), !c.deleted);
        // A cancelled question is no failure and stays silent.
        EXPECT_EQ(sounds(), c.deleted ? std::vector<std::string> { "empty trash.aiff" } : std::vector<std::string> {});
    }
}

TEST_F(FileChangingToolTest, PermanentDeleteStopsAtTheFirstItemThatCannotGo)
{
    auto first = write(m_work + "/first.txt");
    auto missing = m_work + "/missing.txt";
    auto last = write(m_work + "/last.txt");
    LogCapture log;
    // Items go in the order of the selection and nothing is brought back: first.txt is gone for
    // good when missing.txt fails, and last.txt is not reached. The failure sound plays alone,
    // without the one for a finished deletion.
    run(FinderToolType::deleteDirectly, { first, missing, last }, 1);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::exists(last));
    EXPECT_TRUE(log.contains("Finder delete directly remove item error : "));
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff"));
}

// MARK: Hiding files and extensions

TEST_F(FileChangingToolTest, HideAndUnhideAllChangeTheFolderItemsButNotDotFilesOrSubfolderContents)
{
    auto folder = m_work + "/Folder";
    auto env = write(folder + "/.env");
    auto a = write(folder + "/a.txt");
    auto inner = write(folder + "/B/inner.txt");
    auto other = m_work + "/Other";
    auto otherItem = write(other + "/o.txt");
    // The dot file gets the flag beforehand, so that the unhide step below would show if it
    // touched it.
    FinderMetadata::setHidden(env, true);

    // Two folders are passed, but only the items of the first one change. The subfolder B is
    // hidden as an item of that folder, while inner.txt inside it keeps its own flag.
    run(FinderToolType::hideAll, { folder, other });
    EXPECT_TRUE(hidden(a));
    EXPECT_TRUE(hidden(folder + "/B"));
    EXPECT_FALSE(hidden(inner));
    EXPECT_FALSE(hidden(otherItem));
    run(FinderToolType::unhideAll, { folder });
    EXPECT_FALSE(hidden(a));
    EXPECT_FALSE(hidden(folder + "/B"));
    EXPECT_TRUE(hidden(env));

    LogCapture log;
    // A file has no contents to list: the error is logged, the file itself is not hidden, and no
    // sound plays.
    run(FinderToolType::hideAll, { a });
    EXPECT_TRUE(log.contains("Finder get " + a + " contentsOfDirectory error : "));
    EXPECT_FALSE(hidden(a));
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FileChangingToolTest, HideSelectedAndTheExtensionFlag)
{
    auto a = write(m_work + "/a.txt");
    auto folder = m_work + "/Folder";
    fs::create_directories(folder);
    run(FinderToolType::hideSelected, { a, folder });
    EXPECT_TRUE(hidden(a) && hidden(folder));
    run(FinderToolType::unhideSelected, { a, folder });
    EXPECT_FALSE(hidden(a) || hidden(folder));

    // One tool serves both directions by turning the current flag round, so the second run undoes
    // the first.
    run(FinderToolType::hideOrShowFileExtension, { a });
    EXPECT_TRUE(extensionHidden(a));
    run(FinderToolType::hideOrShowFileExtension, { a });
    EXPECT_FALSE(extensionHidden(a));

    LogCapture log;
    // Unlike the permanent delete, hiding goes on after a failure: the missing path is logged and
    // a, which comes after it, is still hidden.
    run(FinderToolType::hideSelected, { m_work + "/missing", a });
    EXPECT_TRUE(log.contains("Finder hide selected set file hidden error : "));
    EXPECT_TRUE(hidden(a));
}

// A file the process cannot write gets the owner's write bit and keeps the rest of its mode.
TEST_F(FileChangingToolTest, ReadOnlyFilesGetOnlyTheOwnersWriteBit)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "every file is writable for root";
    struct Case {
        unsigned before;
        unsigned after;
    };
    // The owner's write bit is 0200, so 0444 becomes 0644, 0400 becomes 0600 and 0555 becomes
    // 0755. Group and others gain nothing, and the execute bits stay.
    for (auto c : { Case { 0444, 0644 }, Case { 0400, 0600 }, Case { 0555, 0755 } }) {
        // The trace prints the mode in decimal: 0444 shows as 292.
        SCOPED_TRACE(c.before);
        auto file = write(m_work + "/locked.txt");
        chmod(file.c_str(), c.before);
        run(FinderToolType::hideSelected, { file });
        EXPECT_EQ(mode(file), c.after);
        EXPECT_TRUE(hidden(file));
        // The next round needs a new file, since writing over this one would keep its mode and
        // metadata.
        fs::remove(file);
    }
}

// MARK: Garbled file-name repair

TEST_F(FileChangingToolTest, GarbledNamesAreRepairedFromRealMisreadBytes)
{
    // The UTF-8 bytes of 中文 read as Latin-1 characters; its GB 18030 bytes read the same way.
    const std::string utf8AsLatin1 = "\xc3\xa4\xc2\xb8\xc2\xad\xc3\xa6\xc2\x96\xc2\x87";
    // In GB 18030 the two characters are the bytes D6 D0 CE C4. Each byte taken as a Latin-1
    // character and written as UTF-8 becomes two, so D6 turns into C3 96, and four bytes into
    // eight.
    const std::string gbAsLatin1 = "\xc3\x96\xc3\x90\xc3\x8e\xc3\x84";
    struct Case {
        std::string name;
        std::string repaired; // empty: left alone
        const char* log;
    };
    // The log text tells which decoding did the repair. A lone % is no escape, so the name that
    // ends in one is repaired as GB 18030 and keeps its %. A name that is already right, or that
    // no decoding changes, fails and stays. Among the refused ones, %2E%2E decodes to the parent
    // folder's name and nul%00byte to a name with a zero byte in it.
    const Case cases[] {
        { "%E4%B8%AD%E6%96%87.txt", "中文.txt", "URL Decode 进行修复" },
        { "a%20b.txt", "a b.txt", "URL Decode 进行修复" },
        { utf8AsLatin1 + ".txt", "中文.txt", "ISO Latin1 -> UTF-8 进行修复" },
        { gbAsLatin1 + ".md", "中文.md", "ISO Latin1 -> GB18030 进行修复" },
        { gbAsLatin1 + "%", "中文%", "ISO Latin1 -> GB18030 进行修复" },
        { "中文.pdf", "", "Finder fix garbled filename fail: 中文.pdf" },
        { "plain.txt", "", "Finder fix garbled filename fail: plain.txt" },
        // Decodings that would leave the folder or name no item are refused.
        { "..%2F..%2Fescaped.txt", "", "the repaired name is no file name" },
        { "%2E%2E", "", "the repaired name is no file name" },
        { "nul%00byte", "", "the repaired name is no file name" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = m_work + "/case";
        fs::remove_all(folder);
        // The file holds its own garbled name as contents, so the read below proves that the item
        // found under the expected name is this very file.
        auto path = write(folder + "/" + c.name, c.name);
        LogCapture log;
        run(FinderToolType::fixGarbledFilename, { path });
        EXPECT_TRUE(log.contains(c.log));
        auto expected = c.repaired.empty() ? c.name : c.repaired;
        EXPECT_THAT(contents(folder), ElementsAre(expected));
        EXPECT_EQ(read(folder + "/" + expected), c.name);
        if (!c.repaired.empty())
            EXPECT_TRUE(log.contains("Finder fix garbled filename 转换成功 " + c.name + " -> " + c.repaired));
    }
    // No case may have left an item beside its own folder.
    EXPECT_THAT(contents(m_work), ElementsAre("case"));
}

TEST_F(FileChangingToolTest, ARepairedNameThatIsTakenGetsACounter)
{
    write(m_work + "/中文.txt", "first");
    auto garbled = write(m_work + "/%E4%B8%AD%E6%96%87.txt", "second");
    LogCapture log;
    // The name 中文.txt belongs to another file, which must not be overwritten, so the repaired file
    // becomes "中文 2.txt". The log still gives the repaired name without the counter.
    run(FinderToolType::fixGarbledFilename, { garbled });
    EXPECT_EQ(read(m_work + "/中文.txt"), "first");
    EXPECT_EQ(read(m_work + "/中文 2.txt"), "second");
    EXPECT_TRUE(log.contains("转换成功 %E4%B8%AD%E6%96%87.txt -> 中文.txt"));
}

// MARK: File information

class FileInformationTest : public FileChangingToolTest {
protected:
    // One of the files in the digest test lies on the desktop, so that folder needs a grant as
    // well for the test to pass without an open panel.
    std::vector<std::string> grantedFolders() const override { return { m_work, m_desktop }; }
};

TEST_F(FileInformationTest, DigestsOfEveryFileInOneAlertThatCopies)
{
    // Spaces, backslashes and line feeds in a name must come out as they are, with no escapes
    // added. The digests are worked out from the contents alone.
    auto spaced = write(m_work + "/two words.txt", "hello");
    auto backslash = write(m_work + "/back\\slash.txt", "with a backslash");
    auto newline = write(m_work + "/line\nbreak.txt", "with a line feed");
    // The apostrophe would end a single-quoted shell argument and let the substitution after it
    // run, which would create a file named pwned. The name must be treated as plain text
    // throughout.
    auto quoted = write(m_desktop + "/it's $(touch pwned).txt", "quoted");
    auto folder = m_work + "/Folder";
    fs::create_directories(folder);
    using A = Digest::Algorithm;
    struct Case {
        MenuItemTag tag;
        A algorithm;
        const char* label;
    };
    for (auto c : { Case { MenuItemTag::md5, A::MD5, "MD5" }, Case { MenuItemTag::sha1, A::SHA1, "SHA1" },
             Case { MenuItemTag::sha256, A::SHA256, "SHA256" }, Case { MenuItemTag::sha512, A::SHA512, "SHA512" } }) {
        SCOPED_TRACE(c.label);
        m_scripted->answerAlertWithButton("Copy");
        FinderToolModel::executeFileInfo(c.tag, { spaced, backslash, newline, folder, quoted });
        ASSERT_FALSE(m_scripted->alerts().empty());
        auto& alert = m_scripted->alerts().back();
        EXPECT_EQ(alert.messageText, "File Information");
        EXPECT_EQ(alert.informativeText, c.label);
        EXPECT_EQ(alert.buttons, (std::vector<std::string> { "Copy", "Cancel" }));
        // The entries follow the order of the selection, each a name line followed by its digest.
        // The folder keeps its name line but has no digest, so the next name comes directly after
        // it.
        std::string expected = "two words.txt :\n" + Digest::hex(c.algorithm, "hello") + "\nback\\slash.txt :\n"
            + Digest::hex(c.algorithm, "with a backslash") + "\nline\nbreak.txt :\n"
            + Digest::hex(c.algorithm, "with a line feed") + "\nFolder :\nit's $(touch pwned).txt :\n"
            + Digest::hex(c.algorithm, "quoted");
        EXPECT_EQ(NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString), expected);
        auto scrollView = std::dynamic_pointer_cast<NSScrollView>(alert.accessoryView);
        ASSERT_TRUE(scrollView);
        auto textView = std::dynamic_pointer_cast<NSTextView>(scrollView->documentView());
        ASSERT_TRUE(textView);
        // The text shown and the text copied must be the same.
        EXPECT_EQ(textView->string(), expected);
        EXPECT_FALSE(textView->isEditable());
        // The view may be as tall as its text needs, up to 600 points.
        EXPECT_LE(scrollView->frame().size.height, 600);
    }
    EXPECT_FALSE(fs::exists(m_desktop + "/pwned"));
    EXPECT_TRUE(m_scripted->panels().empty());
}

TEST_F(FileInformationTest, CancelCopiesNothingAndALongListScrolls)
{
    std::vector<std::string> paths;
    // Sixty files give 120 lines, a name and a digest for each, which is more than the view can
    // show. The scroll view then stays at exactly 600 while the document inside it grows taller.
    for (int i = 0; i < 60; ++i)
        paths.push_back(write(m_work + "/file " + std::to_string(i) + ".txt", std::to_string(i)));
    NSPasteboard::generalPasteboard()->setString("kept");
    m_scripted->answerAlertWithButton("Cancel");
    FinderToolModel::executeFileInfo(MenuItemTag::sha256, paths);
    ASSERT_EQ(m_scripted->alerts().size(), 1u);
    auto scrollView = std::dynamic_pointer_cast<NSScrollView>(m_scripted->alerts()[0].accessoryView);
    ASSERT_TRUE(scrollView);
    EXPECT_EQ(scrollView->frame().size.height, 600);
    EXPECT_GT(scrollView->documentView()->frame().size.height, 600);
    // The text put there before the alert survives, so the digests reach the pasteboard only
    // through the Copy button.
    EXPECT_EQ(NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString), "kept");
}

// Every selected file's folder is asked for; one refusal shows nothing.
TEST_F(FileInformationTest, AccessIsAskedForTheFolderOfEveryFile)
{
    auto mine = write(m_work + "/a.txt");
    auto locked = write(m_locked + "/b.txt");
    auto lockedToo = write(m_locked + "/c.txt");
    m_scripted->cancelPanel();
    FinderToolModel::executeFileInfo(MenuItemTag::md5, { mine, locked, lockedToo });
    clock().runUntilIdle();
    // Two of the files share the locked folder and the third lies in a granted one, so a single
    // panel opens, at the locked folder. Once it is cancelled, not even the digest of the readable
    // file is shown.
    ASSERT_EQ(m_scripted->panels().size(), 1u);
    EXPECT_EQ(m_scripted->panels()[0].directoryURL->path(), m_locked);
    EXPECT_TRUE(m_scripted->alerts().empty());

    // One file: its own path.
    m_scripted->cancelPanel();
    FinderToolModel::executeFileInfo(MenuItemTag::md5, { locked });
    clock().runUntilIdle();
    // The presenter still holds the first panel, so the new one is the second, at index 1.
    ASSERT_EQ(m_scripted->panels().size(), 2u);
    EXPECT_EQ(m_scripted->panels()[1].directoryURL->path(), locked);
    EXPECT_TRUE(m_scripted->alerts().empty());
}

} // namespace
