/*
 * Runs each tool by its type on real files and checks what it leaves behind: links, folders,
 * permission bits, pasteboard text, wallpaper, configuration entries, log lines and sounds. Files
 * are placed either in the granted work folder or in the locked one, which decides whether a tool
 * that needs access must first show a panel. Panel answers are queued before the tool runs, and
 * work that follows a panel happens only when the clock is run. The checks for absent panels and
 * sounds matter as much as the results, since several tools must finish silently.
 */
#include "AVAudioPlayer.h"
#include "AppManager.h"
#include "Config.h"
#include "ExecutorTestFixture.h"
#include "FinderToolModel.h"
#include "LogCapture.h"
#include "ModelTestEnvironment.h"
#include "NSDistributedNotificationCenter.h"
#include "NSFileManager.h"
#include "NSNotificationCenter.h"
#include "NSPasteboard.h"
#include "NSScreen.h"
#include "NSSharingService.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "NotificationNames.h"
#include "PathModel.h"
#include "PlatformTestFixture.h"
#include "ScriptedPresenter.h"
#include "SecurityScopedBookmark.h"
#include "String+Path.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/stat.h>

using ::testing::ElementsAre;

namespace {

namespace fs = std::filesystem;

// Names a careless command line would split, expand or run.
const std::vector<std::string> kHostileNames {
    "two words.txt",
    "it's \"quoted\".txt",
    "$(touch pwned).txt",
    "`touch pwned`; rm -rf x.txt",
    "line\nbreak.txt",
    "caf\xe9 \xff.txt",
};

// Tools on real files: "Work" is covered by a stored grant, "Locked" by none (its access panel is answered by
// the scripted presenter).
class FinderToolTest : public ExecutorTestFixture {
protected:
    // Screens are shared by the whole process, so a test's made-up screens are put back before the
    // next test can see them.
    void TearDown() override
    {
        NSScreen::resetScreens();
        ExecutorTestFixture::TearDown();
    }

    // The local pointer to the tool is gone when this returns, so work waiting for a panel must
    // keep alive whatever it still needs.
    static void run(FinderToolType type, const std::vector<std::string>& paths)
    {
        auto tool = std::make_shared<FinderToolModel>(type, true);
        tool->execute(paths);
    }
    // Creates missing parent folders and replaces existing contents. The temporary stream closes
    // at the end of its statement, so the file is complete before the path is returned.
    static std::string write(const std::string& path, const std::string& contents = "x")
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << contents;
        return path;
    }
    // A missing file or one that is not a link gives an empty string, so a comparison fails
    // plainly instead of throwing.
    static std::string linkTarget(const std::string& path)
    {
        return NSFileManager::defaultManager()->destinationOfSymbolicLinkAtPath(path).value_or("");
    }
    static std::string pasteboardText()
    {
        // The marker keeps a pasteboard without text apart from one holding an empty string.
        return NSPasteboard::generalPasteboard()->stringForType(NSPasteboardTypeString).value_or("(none)");
    }
    static unsigned mode(const std::string& path)
    {
        struct stat info;
        // The mask drops the file type bits and keeps the permissions with the set-id and sticky
        // bits. A path that can't be read gives 0.
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
};

TEST_F(FinderToolTest, EntryLogsTheToolAndThePaths)
{
    LogCapture log;
    run(FinderToolType::copyName, { "/a/x.txt", "/b" });
    // An empty selection is still logged but leaves the pasteboard alone, so the text of the first
    // call, "x\nb", is still there at the end.
    run(FinderToolType::copyPath, {});
    EXPECT_THAT(log.lines(),
        ElementsAre("Finder tool execute \"Copy File(Folder) Name\" -> [\"/a/x.txt\", \"/b\"]",
            "Finder tool execute \"Copy Path\" -> []"));
    EXPECT_EQ(pasteboardText(), "x\nb");
}

TEST_F(FinderToolTest, RefusedAccessAsksForTheRightFolderAndDoesNothing)
{
    auto folder = m_locked + "/Photos";
    fs::create_directories(folder);
    auto file = write(m_locked + "/notes.txt");
    auto other = write(m_locked + "/b/other.txt");
    // Made read-only so that a permission change slipping through after the refusal would show in
    // the mode check below.
    chmod(file.c_str(), 0444);
    struct Case {
        const char* name;
        FinderToolType type;
        std::vector<std::string> paths;
        std::string asked;
    };
    // A single folder is asked for itself, except when creating a folder by name, because that
    // writes beside it and needs the parent. Several items ask for the folder that holds them all:
    // "b" and "b/other.txt" give the locked folder, not "b", since "b" itself is one of the items.
    const Case cases[] {
        { "one folder: shortcut", FinderToolType::sendShortcutToDesktop, { folder }, folder },
        { "one folder: AirDrop", FinderToolType::airdrop, { folder }, folder },
        { "one folder: write permission", FinderToolType::grantWritePermission, { folder }, folder },
        { "one folder: create folder", FinderToolType::createFolderByFilename, { folder }, m_locked },
        { "two files in one folder", FinderToolType::sendShortcutToDesktop, { file, m_locked + "/x.txt" }, m_locked },
        { "a folder and an item in it", FinderToolType::createFolderByFilename, { m_locked + "/b", other }, m_locked },
        { "one file", FinderToolType::grantWritePermission, { file }, m_locked },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The presenter keeps the panels of earlier cases, so each case counts from here and
        // expects exactly one more.
        auto shown = m_scripted->panels().size();
        m_scripted->cancelPanel();
        run(c.type, c.paths);
        clock().runUntilIdle();
        ASSERT_EQ(m_scripted->panels().size(), shown + 1);
        EXPECT_EQ(m_scripted->panels().back().directoryURL->path(), c.asked);
    }
    EXPECT_TRUE(contents(m_desktop).empty());
    // "x.txt" was only named in a case and never written, so it must not turn up here.
    EXPECT_THAT(contents(m_locked), ElementsAre("Photos", "b", "notes.txt"));
    EXPECT_EQ(mode(file), 0444u);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FinderToolTest, FileInformationWithoutAHashItemDoesNothing)
{
    // The file lies in the locked folder, so any attempt to gain access would show up as a panel.
    auto file = write(m_locked + "/a.txt");
    run(FinderToolType::fileInfo, { file });
    clock().runUntilIdle();
    EXPECT_TRUE(m_scripted->panels().empty());
    EXPECT_TRUE(m_scripted->alerts().empty());
    EXPECT_THAT(contents(m_locked), ElementsAre("a.txt"));
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FinderToolTest, DesktopShortcutsTakeFreeNamesAndPointAtTheSelection)
{
    auto a = write(m_work + "/a.txt");
    // Occupies the name on the desktop, so the link to a.txt has to become "a 2.txt", with the
    // number before the extension.
    write(m_desktop + "/a.txt", "already there");
    auto folder = m_work + "/Projects";
    fs::create_directories(folder);
    std::vector<std::string> paths { a, folder };
    for (auto& name : kHostileNames)
        paths.push_back(write(m_work + "/" + name));
    run(FinderToolType::sendShortcutToDesktop, paths);

    EXPECT_EQ(linkTarget(m_desktop + "/a 2.txt"), a);
    EXPECT_EQ(linkTarget(m_desktop + "/Projects"), folder);
    for (auto& name : kHostileNames)
        EXPECT_EQ(linkTarget(m_desktop + "/" + name), m_work + "/" + name) << name;
    // The extra one is the file that was there before; it must be neither replaced nor removed.
    EXPECT_EQ(contents(m_desktop).size(), paths.size() + 1);
    // One sound stands for the whole selection, not one per link.
    EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff"));
}

TEST_F(FinderToolTest, OneFailedShortcutLowersTheSoundAndTheOthersAreStillMade)
{
    // The free name of a 254-byte name that is taken is longer than a name may be.
    std::string longName(250, 'n');
    // The name has 250 + 4 = 254 bytes. Adding " 2" makes 256, over the usual limit of 255 bytes,
    // so creating this link fails.
    longName += ".txt";
    auto first = write(m_work + "/first.txt");
    auto taken = write(m_work + "/" + longName);
    auto last = write(m_work + "/last.txt");
    write(m_desktop + "/" + longName);
    LogCapture log;
    // The failing item is in the middle, so the link to last.txt proves that the loop goes on
    // after an error.
    run(FinderToolType::sendShortcutToDesktop, { first, taken, last });
    EXPECT_EQ(linkTarget(m_desktop + "/first.txt"), first);
    EXPECT_EQ(linkTarget(m_desktop + "/last.txt"), last);
    EXPECT_TRUE(log.contains("Finder createSymbolicLink error: "));
    // A single failure changes the sound for the whole run, and the success sound is not played as
    // well.
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff"));
}

TEST_F(FinderToolTest, WorkAfterTheAccessPanelPlaysNoSound)
{
    auto file = write(m_locked + "/a.txt");
    m_scripted->choosePaths({ m_locked });
    run(FinderToolType::sendShortcutToDesktop, { file });
    // The answer is queued but not yet delivered, so the tool has returned without making the
    // link.
    EXPECT_TRUE(contents(m_desktop).empty());
    clock().runUntilIdle();
    EXPECT_EQ(linkTarget(m_desktop + "/a.txt"), file);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FinderToolTest, CopyNamesAndPaths)
{
    // This folder really exists, unlike the other paths under /x and /y. Its name is still cut at
    // the dot, so being a folder gives no exception.
    fs::create_directories(m_work + "/Photos.2024");
    struct Case {
        const char* name;
        FinderToolType type;
        std::vector<std::string> paths;
        std::string text;
    };
    // Only the last extension is removed: "c.tar.gz" becomes "c.tar" and "b" stays whole. Names
    // are joined with a line break between them, and a break or an invalid UTF-8 byte inside a
    // name passes through unchanged.
    const Case cases[] {
        { "inner dots", FinderToolType::copyName, { "/x/report.final.pdf" }, "report.final" },
        { "a folder with a dot", FinderToolType::copyName, { m_work + "/Photos.2024" }, "Photos" },
        { "three lines, none after the last", FinderToolType::copyName, { "/x/a.txt", "/x/b", "/y/c.tar.gz" },
            "a\nb\nc.tar" },
        { "hostile names", FinderToolType::copyName,
            { "/x/it's \"q\".txt", "/x/$(touch pwned).sh", "/x/line\nbreak.txt", "/x/caf\xe9.txt" },
            "it's \"q\"\n$(touch pwned)\nline\nbreak\ncaf\xe9" },
        { "paths unchanged", FinderToolType::copyPath, { "/x/a b.txt", "/y/`touch pwned`", "/z/caf\xe9" },
            "/x/a b.txt\n/y/`touch pwned`\n/z/caf\xe9" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts in a known text first, so a tool that writes nothing can't pass on the result of
        // the previous case.
        NSPasteboard::generalPasteboard()->setString("old");
        run(c.type, c.paths);
        EXPECT_EQ(pasteboardText(), c.text);
    }
    EXPECT_TRUE(m_scripted->panels().empty());
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FinderToolTest, CreateFolderByFileNameKeepsTheItems)
{
    auto notes = write(m_work + "/notes.txt", "my notes");
    auto taken = write(m_work + "/plan.md", "plan");
    // The folder name for plan.md is already in use, so the new folder must be "plan 2".
    fs::create_directories(m_work + "/plan");
    std::vector<std::string> paths { notes, taken };
    // Each file holds its own name as contents, so reading it back proves that the file was
    // neither moved nor overwritten.
    for (auto& name : kHostileNames)
        paths.push_back(write(m_work + "/" + name, name));
    run(FinderToolType::createFolderByFilename, paths);

    EXPECT_TRUE(fs::is_directory(m_work + "/notes"));
    EXPECT_TRUE(fs::is_directory(m_work + "/plan 2"));
    for (auto& name : kHostileNames) {
        EXPECT_TRUE(fs::is_directory(m_work + "/" + String::deletingPathExtension(name))) << name;
        std::ifstream in(m_work + "/" + name);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), name);
    }
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my notes");
    EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff"));
}

TEST_F(FinderToolTest, WallpaperOfTheFirstFileOnTheMainScreenOnly)
{
    // The first screen in the list is the main one. The built-in display is put second, so a tool
    // that chose the built-in screen instead would fail.
    NSScreen::setScreens(
        { std::make_shared<NSScreen>(NSScreen::Description { .frame = { { 0, 0 }, { 1440, 900 } }, .displayID = 7 }),
            std::make_shared<NSScreen>(
                NSScreen::Description { .frame = { { 1440, 0 }, { 1920, 1080 } }, .displayID = 8, .builtin = true }) });
    auto workspace = NSWorkspace::sharedWorkspace();
    auto keep = write(m_work + "/keep.png");
    workspace->setDesktopImageURL(*NSURL::fileURLWithPath(keep), NSScreen::screens()[1]);
    auto first = write(m_locked + "/first.png");
    auto second = write(m_locked + "/second.png");
    // Both pictures are in the locked folder, yet no panel is expected: setting a wallpaper
    // doesn't ask for access. Only the first path is used.
    run(FinderToolType::setAsWallpaper, { first, second });
    EXPECT_EQ(workspace->desktopImageURLForScreen(NSScreen::screens()[0])->path(), first);
    EXPECT_EQ(workspace->desktopImageURLForScreen(NSScreen::screens()[1])->path(), keep);
    // A refused picture changes nothing and says nothing.
    LogCapture log;
    run(FinderToolType::setAsWallpaper, { m_locked + "/missing.png" });
    EXPECT_EQ(workspace->desktopImageURLForScreen(NSScreen::screens()[0])->path(), first);
    // The single line is the entry line written for every run; the failure adds none.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(m_scripted->panels().empty());
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FinderToolTest, AddToCommonFoldersStoresHomePathsWithATilde)
{
    auto config = AppManager::shared()->config();
    auto before = config->commonDirList().size();
    // The tool is kept here, rather than made by run(), so that the observer can compare the
    // notification's object with it.
    auto tool = std::make_shared<FinderToolModel>(FinderToolType::addToCommonPath, true);
    int posted = 0;
    auto observer = NSNotificationCenter::defaultCenter()->addObserverForName(
        NSNotificationNameAddCommonDirectorySuccessfully, nullptr, nullptr, [&](auto& notification) {
            EXPECT_EQ(notification->object(), tool);
            EXPECT_FALSE(notification->userInfo());
            ++posted;
        });
    auto documents = ModelTestEnvironment::home() + "/Documents";
    // Two folders in one call post one notification, so the two calls post two in all while adding
    // three entries.
    tool->execute({ documents, "/Volumes/Disk/it's here" });
    tool->execute({ documents });
    // The observer captures locals by reference, so it is removed while they still exist.
    NSNotificationCenter::defaultCenter()->removeObserver(observer.get());

    auto& list = config->commonDirList();
    ASSERT_EQ(list.size(), before + 3);
    // The home folder is shortened to "~", while a path outside it is stored as given. The name is
    // the last path component in both cases.
    EXPECT_EQ(list[before]->path(), "~/Documents");
    EXPECT_EQ(list[before]->name(), "Documents");
    EXPECT_EQ(list[before + 1]->path(), "/Volumes/Disk/it's here");
    EXPECT_EQ(list[before + 1]->name(), "it's here");
    // Adding the same folder again is not filtered out; it gives a second entry with equal stored
    // fields.
    EXPECT_EQ(list[before + 2]->toJson(), list[before]->toJson());
    EXPECT_EQ(posted, 2);

    // Without a loaded configuration nothing changes and nothing is posted.
    AppManager::shared()->setConfig(nullptr);
    tool->execute({ documents });
    // The local pointer keeps the old configuration readable after the manager has let go of it.
    EXPECT_EQ(config->commonDirList().size(), before + 3);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FinderToolTest, GrantWritePermissionIsNotRecursive)
{
    auto file = write(m_work + "/read only.txt");
    auto folder = m_work + "/Folder";
    auto inside = write(folder + "/inside.txt");
    chmod(file.c_str(), 0444);
    chmod(inside.c_str(), 0400);
    // The folder's mode changes last, after its file has been written, because a folder with mode
    // 0555 takes no new files from an ordinary user.
    chmod(folder.c_str(), 0555);
    auto missing = m_work + "/missing";
    LogCapture log;
    run(FinderToolType::grantWritePermission, { file, missing, folder });
    // Write bits for user, group and others are added to what is there: 0444 becomes 0666 and, for
    // the folder, 0555 becomes 0777. The file inside keeps 0400.
    EXPECT_EQ(mode(file), 0666u);
    EXPECT_EQ(mode(folder), 0777u);
    EXPECT_EQ(mode(inside), 0400u);
    // Each path gets its own line in the order given, and the missing one in the middle doesn't
    // stop the folder after it.
    EXPECT_THAT(log.lines(),
        ElementsAre(::testing::StartsWith("Finder tool execute"),
            "Grant write permission to file(" + file + ") success",
            "Grant write permission to file(" + missing + ") error",
            "Grant write permission to file(" + folder + ") success"));
    EXPECT_TRUE(sounds().empty());
}

TEST_F(FinderToolTest, AirDropHandsTheFileURLsToTheSharingWindow)
{
    std::vector<Value> received;
    auto observer = NSDistributedNotificationCenter::defaultCenter()->addObserverForName(
        NSSharingServicePerformNotification, nullptr, nullptr, [&](auto& notification) {
            // A failed assertion here leaves only the callback, so the size check on the received
            // items below is what stops the test.
            ASSERT_TRUE(notification->userInfo());
            EXPECT_EQ(notification->userInfo()->at("service"), Value(NSSharingServiceNameSendViaAirDrop));
            received.push_back(notification->userInfo()->at("items"));
        });
    auto a = write(m_work + "/a b.txt");
    auto b = write(m_work + "/$(x).png");
    run(FinderToolType::airdrop, { a, b });
    clock().runUntilIdle();
    NSDistributedNotificationCenter::defaultCenter()->removeObserver(observer.get());
    ASSERT_EQ(received.size(), 1u);
    // Both files arrive in one request, in selection order and as URL strings, where a space in a
    // name is written as %20.
    EXPECT_EQ(received[0],
        Value(Array {
            Value(NSURL::fileURLWithPath(a)->absoluteString()), Value(NSURL::fileURLWithPath(b)->absoluteString()) }));
    // An unknown service name gives null rather than an object that can't share.
    EXPECT_EQ(NSSharingService::sharingServiceNamed("com.example.none"), nullptr);
    EXPECT_TRUE(sounds().empty());
}

} // namespace
