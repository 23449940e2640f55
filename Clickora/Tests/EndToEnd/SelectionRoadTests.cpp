// The hand-off of a click's selection under faults: rapid clicks, stale values, a full disk, damaged and
// unwritable defaults files, leftovers of killed writers.
#include "EndToEndTest.h"

#include "BinaryPropertyListWriter.h"
#include "NSPasteboard.h"
#include "NSUserDefaults.h"
#include "Value.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Replaces a defaults file the way another writer would, with contents our own writers refuse to make.
void writeDefaultsFile(const std::string& path, const Dictionary& contents)
{
    auto bytes = BinaryPropertyListWriter::encode(Value(contents));
    ASSERT_TRUE(bytes);
    std::string temporary = path + ".planted";
    std::ofstream(temporary, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    fs::rename(temporary, path);
}

std::size_t countNames(const std::string& folder, const std::string& prefix)
{
    std::size_t count = 0;
    for (auto& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().rfind(prefix, 0) == 0;
    return count;
}

} // namespace

TEST_F(EndToEndTest, RapidClicksEachActOnTheSelectionTheyWereMadeOn)
{
    constexpr int kClicks = 100;
    std::vector<std::string> files;
    for (int i = 0; i < kClicks; ++i)
        files.push_back(makeFile(fmt::format("f{:03}.txt", i), std::to_string(i)));
    auto stale = makeFile("stale.txt");
    // Access to the folder is granted once and kept; the application is then stopped.
    auto granted = makeFile("granted.txt");
    answer({ documents() });
    ASSERT_TRUE(click("items", { "granted.txt" }, { "Send Shortcut to Desktop" }).ok());
    ASSERT_TRUE(waitUntil([&] { return fs::is_symlink(desktop() + "/granted.txt"); })) << applicationLog();
    quitApplication();
    fs::remove(desktop() + "/granted.txt");
    // Left by hand-offs whose application was killed before reading them: the older bare list and an entry
    // of a token no URL will ever carry again.
    auto group = groupSuite();
    group->setObject("FinderSyncSelectedUrls", Value(Array { Value(stale) }));
    group->synchronize();
    handOff("Clickora://finderSync?type=5&index=0", Value(Array { Value(stale) }));

    // The application is not running: the first click starts it, and those during its start arrive together.
    for (auto& file : files) {
        auto clicked = click("items", { fs::path(file).filename() }, { "Send Shortcut to Desktop" });
        ASSERT_TRUE(clicked.ok()) << clicked.error;
    }
    bool allShortcuts = waitUntil([&] { return names(desktop()).size() >= std::size_t(kClicks); }, 90);
    RecordProperty("shortcutClicks", kClicks);
    RecordProperty("shortcutEffects", int(names(desktop()).size()));
    ASSERT_TRUE(allShortcuts) << names(desktop()).size() << " shortcuts\n" << applicationLog();
    for (auto& file : files) {
        auto link = desktop() + "/" + fs::path(file).filename().string();
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(fs::read_symlink(link), file);
    }

    for (auto& file : files) {
        auto clicked = click("items", { fs::path(file).filename() }, { "New File", "TXT" });
        ASSERT_TRUE(clicked.ok()) << clicked.error;
    }
    bool allFiles = waitUntil([&] { return countNames(documents(), "Untitled") >= std::size_t(kClicks); }, 90);
    RecordProperty("newFileClicks", kClicks);
    RecordProperty("newFileEffects", int(countNames(documents(), "Untitled")));
    ASSERT_TRUE(allFiles) << countNames(documents(), "Untitled") << " new files\n" << applicationLog();

    EXPECT_EQ(names(desktop()).size(), std::size_t(kClicks)) << "nothing acted on the stale selection";
    EXPECT_EQ(countNames(documents(), "Untitled"), std::size_t(kClicks));
}

TEST_F(EndToEndTest, AClickOnAFullDiskOpensNothingAudiblyAndTheNextClickWorks)
{
    auto preferences = fs::path(groupSuite()->path()).parent_path().string();
    fs::create_directories(preferences);
    if (::mount("tmpfs", preferences.c_str(), "tmpfs", 0, "size=16m,mode=0700") != 0)
        GTEST_SKIP() << "a small file system for the group container needs root: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount { preferences };

    auto a = makeFile("a.txt");
    makeFile("b.txt");
    auto c = makeFile("c.txt");
    ASSERT_TRUE(click("items", { "a.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == a; })) << applicationLog();
    subscribe("com.apple.systemBeep");

    // Fill the disk.
    auto filler = preferences + "/filler";
    {
        std::ofstream out(filler, std::ios::binary);
        std::string block(4096, 'x');
        while (out.write(block.data(), block.size()))
            ;
    }
    auto clicked = click("items", { "b.txt" }, { "Copy Path" });
    ASSERT_TRUE(clicked.ok()) << clicked.error;
    auto pluginPid = finder().pluginPid();
    ASSERT_TRUE(waitUntil([&] {
        for (auto& notification : notifications()) {
            auto* info = notification.count("userInfo") ? notification.at("userInfo").find("pid") : nullptr;
            if (info && info->toInt64() == std::int64_t(pluginPid))
                return true;
        }
        return false;
    })) << "the plug-in beeps when it cannot store the selection";
    EXPECT_EQ(pasteboardString(), a);

    // Space freed: the very next click works.
    fs::remove(filler);
    ASSERT_TRUE(click("items", { "c.txt" }, { "Copy Path" }).ok());
    EXPECT_TRUE(waitUntil([&] { return pasteboardString() == c; })) << applicationLog();
}

TEST_F(EndToEndTest, AnApplicationKilledBeforeItRemovedATakenSelectionLosesNothingAndRepeatsNothing)
{
    auto a = makeFile("a.txt");
    auto b = makeFile("b.txt");
    ASSERT_TRUE(click("items", { "a.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == a; })) << applicationLog();
    EXPECT_TRUE(waitUntil([&] { return !storedSelection(); })) << "a taken selection leaves the file";

    // The suite's lock held here keeps the application from removing the entry it takes before it is killed.
    auto url = handOff(
        fmt::format("Clickora://finderSync?type=5&index={}", *toolboxIndex("Copy Path")), Value(Array { Value(b) }));
    auto token = url.substr(url.rfind('=') + 1);
    int lock = ::open((groupSuite()->path() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ASSERT_TRUE(openURL(url));
    EXPECT_TRUE(waitUntil([&] { return pasteboardString() == b; })) << applicationLog();
    auto pid = applicationPid();
    ASSERT_TRUE(pid);
    ::kill(*pid, SIGKILL);
    EXPECT_TRUE(waitUntil([&] { return !applicationPid(); }));
    ::close(lock);
    auto left = storedSelection();
    ASSERT_TRUE(left && left->dictionary());
    EXPECT_EQ(left->dictionary()->size(), 1u);
    EXPECT_TRUE(left->dictionary()->count(token));

    // The next click starts the application again, which acts on that click alone: each click changes the
    // pasteboard as much as the one before. The entry left behind waits for its expiry.
    auto pasteboard = NSPasteboard::generalPasteboard();
    auto before = pasteboard->changeCount();
    ASSERT_TRUE(click("items", { "a.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == a; })) << applicationLog();
    auto afterFirst = pasteboard->changeCount();
    ASSERT_TRUE(click("items", { "b.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == b; })) << applicationLog();
    EXPECT_EQ(pasteboard->changeCount() - afterFirst, afterFirst - before);
    EXPECT_TRUE(waitUntil([&] { return storedSelection() == left; })) << applicationLog();
}

TEST_F(EndToEndTest, SelectionPathsThatAreNotAbsoluteOrHoldNulAreDropped)
{
    auto report = makeFile("report.txt");
    auto copyPathURL = [&] { return fmt::format("Clickora://finderSync?type=5&index={}", *toolboxIndex("Copy Path")); };
    ASSERT_TRUE(click("items", { "report.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == report; })) << applicationLog();
    ASSERT_TRUE(copyPathThroughHandOff(home())) << applicationLog();

    // Another writer's file: our own writers refuse a text holding NUL.
    auto token = "1-planted";
    auto contents = groupSuite()->dictionary();
    contents["FinderSyncSelectedUrls"] = Value(Dictionary { { token,
        Value(Array { Value("report.txt"), Value(""), Value(report + std::string("\0/etc/passwd", 12)),
            Value("../Documents/report.txt"), Value(report) }) } });
    writeDefaultsFile(groupSuite()->path(), contents);
    ASSERT_TRUE(openURL(copyPathURL() + "&selection=" + token));
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == report; })) << applicationLog();
}

TEST_F(EndToEndTest, AStoredValueThatCannotBeWrittenBlocksNoOtherKey)
{
    auto a = makeFile("a.txt");
    auto b = makeFile("b.txt");
    ASSERT_TRUE(click("items", { "a.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == a; })) << applicationLog();

    auto contents = groupSuite()->dictionary();
    ASSERT_TRUE(contents.count("config"));
    contents["broken"] = Value(std::string("a\0b", 3));
    writeDefaultsFile(groupSuite()->path(), contents);

    // The plug-in stores the click's selection: the domain is written without the value it cannot hold.
    ASSERT_TRUE(click("items", { "b.txt" }, { "Copy Path" }).ok());
    EXPECT_TRUE(waitUntil([&] { return pasteboardString() == b; })) << applicationLog();
    auto after = groupSuite()->dictionary();
    EXPECT_FALSE(after.count("broken"));
    EXPECT_EQ(after.at("config"), contents.at("config"));
}

TEST_F(EndToEndTest, TemporaryFilesOfEndedWritersAreRemovedByTheNextWriter)
{
    auto a = makeFile("a.txt");
    answer({ documents() });
    ASSERT_TRUE(click("items", { "a.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == a; })) << applicationLog();

    auto path = groupSuite()->path();
    auto folder = fs::path(path).parent_path().string();
    auto prefix = "." + fs::path(path).filename().string() + ".tmp-";
    // Writers killed mid-write left these.
    for (auto suffix : { "a1B2c3", "zzzzzz" })
        std::ofstream(folder + "/" + prefix + suffix) << "partial";
    // A writer still at work holds its file locked; it stays.
    auto live = folder + "/" + prefix + "LIVE00";
    int fd = ::open(live.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Not of this domain's writers.
    auto other = folder + "/.other.plist.tmp-a1B2c3";
    std::ofstream(other) << "other";

    ASSERT_TRUE(click("items", { "a.txt" }, { "Send Shortcut to Desktop" }).ok());
    ASSERT_TRUE(waitUntil([&] { return fs::is_symlink(desktop() + "/a.txt"); })) << applicationLog();
    EXPECT_FALSE(fs::exists(folder + "/" + prefix + "a1B2c3"));
    EXPECT_FALSE(fs::exists(folder + "/" + prefix + "zzzzzz"));
    EXPECT_TRUE(fs::exists(live));
    EXPECT_TRUE(fs::exists(other));
    ::close(fd);
}

TEST_F(EndToEndTest, AMovedAsideSharedSettingsFileIsPublishedAgain)
{
    // The user's settings: no "Move file to".
    auto standard = NSUserDefaults::initWithSuiteName(CLICKORA_BUNDLE_IDENTIFIER);
    standard->setObject(Value(Dictionary { { "shouldEnableMoveFileTo", Value(false) } }), "config");
    standard->synchronize();
    auto a = makeFile("a.txt");
    ASSERT_TRUE(click("items", { "a.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == a; })) << applicationLog();
    auto hasMove = [&] {
        auto titles = menuTitles("items", { "a.txt" });
        return std::find(titles.begin(), titles.end(), "Move file to") != titles.end();
    };
    ASSERT_FALSE(hasMove());

    // Damaged: the plug-in's next read moves it aside and shows the defaults once.
    auto path = groupSuite()->path();
    {
        std::ofstream(path + ".planted", std::ios::binary) << "bplist00 damaged";
        fs::rename(path + ".planted", path);
    }
    hasMove();
    EXPECT_TRUE(waitUntil([&] { return !hasMove(); })) << applicationLog();
    EXPECT_TRUE(groupSuite()->dictionary().count("config"));
}
