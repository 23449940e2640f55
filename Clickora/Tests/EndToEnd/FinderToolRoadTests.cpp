// The simple Finder tools clicked in the Finder stand-in and carried out by the application on real files.
#include "EndToEndTest.h"

#include "NSSharingService.h"
#include "NSUserDefaults.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Clicks the simple Finder tools one after another and checks what each leaves behind: a link,
// pasteboard text, a folder, mode bits, a stored setting, a preference or a notification. The
// helpers read the mode bits, the common folders and the wallpaper, and give 0, false or nullopt
// while there is nothing to find, so waitUntil can poll them until the application has acted. The
// steps share files and one pasteboard, so each result is awaited before the next click.
mode_t modeOf(const std::string& path)
{
    struct stat info { };
    // The mask drops the file type, so a regular file's 0100444 reads as 0444.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

bool hasCommonFolder(const Dictionary& config, const std::string& path, const std::string& name)
{
    auto found = config.find("commonDirList");
    if (found == config.end() || !found->second.array())
        return false;
    for (auto& entry : *found->second.array()) {
        // The whole entry is compared, so the right path under another name does not count.
        if (entry == Value(Dictionary { { "name", Value(name) }, { "path", Value(path) } }))
            return true;
    }
    return false;
}

std::optional<std::string> desktopPicture()
{
    auto desktop = NSUserDefaults::initWithSuiteName("com.apple.desktop");
    // Picks up what other processes have written since the last poll.
    desktop->synchronize();
    auto pictures = desktop->dictionaryForKey("ImageFilePaths");
    if (!pictures || pictures->empty() || !pictures->begin()->second.string())
        return std::nullopt;
    return *pictures->begin()->second.string();
}

} // namespace

TEST_F(EndToEndTest, SimpleFinderToolsWorkOnRealFiles)
{
    auto report = makeFile("report.txt", "figures");
    auto notes = makeFile("notes.md", "# Notes");
    auto locked = makeFile("locked.txt", "read only");
    auto picture = makeFile("picture.png", "png");
    makeFile("photo.png", "png");
    fs::create_directories(documents() + "/notes"); // taken: the folder for notes.md becomes "notes 2"
    fs::create_directories(documents() + "/Projects");
    // Takes the link's first-choice name, so the link to report.txt has to become "report 2.txt".
    std::ofstream(desktop() + "/report.txt") << "already on the desktop";
    ::chmod(locked.c_str(), 0444);
    subscribe(NSSharingServicePerformNotification);
    // The tools that work on the folder ask for access to Documents once; the grant is kept.
    answer({ documents() });

    ASSERT_TRUE(click("items", { "report.txt" }, { "Send Shortcut to Desktop" }).ok());
    ASSERT_TRUE(waitUntil([&] { return fs::is_symlink(desktop() + "/report 2.txt"); })) << applicationLog();
    EXPECT_EQ(fs::read_symlink(desktop() + "/report 2.txt"), report);

    // Paths are joined in selection order by a line feed, with none at the end.
    ASSERT_TRUE(click("items", { "report.txt", "notes.md" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == report + "\n" + notes; })) << applicationLog();
    ASSERT_TRUE(click("items", { "report.txt", "notes.md" }, { "Copy File (Folder) Name" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == std::string("report\nnotes"); })) << applicationLog();

    ASSERT_TRUE(click("items", { "notes.md" }, { "Create Folder by Filename" }).ok());
    ASSERT_TRUE(waitUntil([&] { return fs::is_directory(documents() + "/notes 2"); })) << applicationLog();
    EXPECT_TRUE(fs::exists(notes)); // the file itself stays

    ASSERT_TRUE(click("items", { "locked.txt" }, { "Grant Write Permission to Selected Files" }).ok());
    // Write is added for owner, group and others: 0444 | 0222 = 0666.
    ASSERT_TRUE(waitUntil([&] { return modeOf(locked) == 0666; })) << applicationLog();

    ASSERT_TRUE(click("items", { "Projects" }, { "Add to Common Directories" }).ok());
    // The home folder is stored as "~", so the absolute path would not match here.
    ASSERT_TRUE(waitUntil([&] { return hasCommonFolder(storedConfig(), "~/Documents/Projects", "Projects"); }))
        << applicationLog();

    ASSERT_TRUE(click("items", { "picture.png" }, { "Set as Wallpaper" }).ok());
    ASSERT_TRUE(waitUntil([&] { return desktopPicture() == picture; })) << applicationLog();

    ASSERT_TRUE(click("items", { "report.txt", "notes.md" }, { "AirDrop" }).ok());
    ASSERT_TRUE(waitUntil([&] { return !notifications().empty(); })) << applicationLog();
    // A copy, because userInfo below points into it.
    auto shared = notifications().front();
    auto* userInfo = shared.count("userInfo") ? shared.at("userInfo").dictionary() : nullptr;
    ASSERT_TRUE(userInfo);
    EXPECT_EQ(userInfo->at("service"), Value(NSSharingServiceNameSendViaAirDrop));
    EXPECT_EQ(userInfo->at("items"), Value(Array { Value("file://" + report), Value("file://" + notes) }));
}
