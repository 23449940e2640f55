// Move and copy through the Finder: the application opens the destination in the Finder stand-in, puts the
// items on the pasteboard and sends the paste keystroke, which the Finder carries out.
#include "EndToEndTest.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TEST_F(EndToEndTest, MoveAndCopyThroughTheFinderNeverOverwrite)
{
    auto a = makeFile("a.txt", "a");
    auto b = makeFile("b.txt", "b");
    auto downloads = home() + "/Downloads";
    auto music = home() + "/Music";
    std::ofstream(downloads + "/b.txt") << "old";

    // Without the accessibility permission the application only explains (the alert is cancelled).
    setAccessibility(false);
    answer({ "2" });
    ASSERT_TRUE(click("items", { "a.txt" }, { "Move file to", "Downloads" }).ok());
    ASSERT_TRUE(waitUntil([&] { return applicationLog().find("Kind tips") != std::string::npos; })) << applicationLog();
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(downloads + "/a.txt"));

    // Granted: access to the destination, then to the one item moved.
    setAccessibility(true);
    answer({ downloads, a });
    ASSERT_TRUE(click("items", { "a.txt" }, { "Move file to", "Downloads" }).ok());
    auto moved = finder().keys(1);
    ASSERT_TRUE(moved.ok()) << moved.error << "\n" << applicationLog();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(downloads + "/a.txt"); })) << applicationLog();
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(contentsOf(downloads + "/a.txt"), "a");

    // A taken name gets a free one; the file there stays as it was.
    answer({ b });
    ASSERT_TRUE(click("items", { "b.txt" }, { "Copy file to", "Downloads" }).ok());
    ASSERT_TRUE(finder().keys(1).ok()) << applicationLog();
    ASSERT_TRUE(waitUntil([&] { return names(downloads).size() == 3; })) << applicationLog();
    EXPECT_EQ(contentsOf(b), "b");
    EXPECT_EQ(contentsOf(downloads + "/b.txt"), "old");
    auto downloaded = names(downloads);
    downloaded.erase(std::remove(downloaded.begin(), downloaded.end(), "a.txt"), downloaded.end());
    downloaded.erase(std::remove(downloaded.begin(), downloaded.end(), "b.txt"), downloaded.end());
    ASSERT_EQ(downloaded.size(), 1u);
    EXPECT_EQ(contentsOf(downloads + "/" + downloaded.front()), "b");

    // "Select Folder...": the folder chosen in the panel, then its access.
    answer({ music, music });
    ASSERT_TRUE(click("items", { "b.txt" }, { "Copy file to", "Select Folder..." }).ok());
    ASSERT_TRUE(finder().keys(1).ok()) << applicationLog();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(music + "/b.txt"); })) << applicationLog();
    EXPECT_EQ(contentsOf(music + "/b.txt"), "b");
    EXPECT_TRUE(fs::exists(b));
}
