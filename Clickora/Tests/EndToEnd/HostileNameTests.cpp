// File names that a shell would read as commands or that are hard to carry, through the tools that pass
// names along: nothing is run and nothing is lost.
#include "EndToEndTest.h"

#include <filesystem>
#include <fmt/format.h>
#include <fstream>

namespace fs = std::filesystem;

TEST_F(EndToEndTest, HostileFileNamesAreCarriedAsNamesOnly)
{
    // Names the Finder's command language can select, one it cannot (given straight to the application),
    // and one that is no UTF-8, which only stays in the folder the tools work in (such names are acted on
    // in the next test).
    const std::vector<std::string> names { "with space.txt", "it's \"quoted\".txt", "$(touch pwned).txt",
        "`touch pwned`.txt", "semi;touch pwned&.txt" };
    const std::vector<std::string> handedOver { "new\nline.txt" };
    std::vector<std::string> paths, all;
    for (auto& name : names)
        paths.push_back(makeFile(name, name));
    all = paths;
    for (auto& name : handedOver)
        all.push_back(makeFile(name, "x"));
    all.push_back(makeFile("bad\xff\xfe.txt", "x"));
    auto folder = documents() + "/$(touch pwned) `id` dir";
    fs::create_directories(folder);
    setAccessibility(true);
    answer({ documents() });

    auto joined = [](const std::vector<std::string>& list) { return fmt::format("{}", fmt::join(list, "\n")); };
    ASSERT_TRUE(click("items", names, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == joined(paths); })) << applicationLog();
    ASSERT_TRUE(click("items", names, { "Copy File (Folder) Name" }).ok());
    std::vector<std::string> stems;
    for (auto& name : names)
        stems.push_back(fs::path(name).stem().string());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == joined(stems); })) << applicationLog();

    ASSERT_TRUE(click("items", names, { "Send Shortcut to Desktop" }).ok());
    ASSERT_TRUE(waitUntil([&] { return EndToEndTest::names(desktop()).size() == names.size(); })) << applicationLog();
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(fs::read_symlink(desktop() + "/" + names[i]), paths[i]);

    ASSERT_TRUE(click("items", names, { "Create Folder by Filename" }).ok());
    for (auto& stem : stems)
        EXPECT_TRUE(waitUntil([&] { return fs::is_directory(documents() + "/" + stem); })) << stem;

    ASSERT_TRUE(click("items", { fs::path(folder).filename().string() }, { "New File", "TXT" }).ok());
    ASSERT_TRUE(waitUntil([&] { return fs::exists(folder + "/Untitled.txt"); })) << applicationLog();
    // The new file is revealed in a window of its folder; the next click is made in Documents once it has been.
    ASSERT_TRUE(waitUntil([&] {
        auto list = finder().command("windows");
        auto* windows = list.value.find("windows");
        auto* front = windows && windows->array() && !windows->array()->empty()
            ? windows->array()->front().find("folder")
            : nullptr;
        return front && *front == Value(folder);
    }));

    // Copied through the Finder into the folder chosen in the panel (already covered by the grant).
    answer({ folder });
    ASSERT_TRUE(click("items", { names[2], names[3] }, { "Copy file to", "Select Folder..." }).ok());
    ASSERT_TRUE(finder().keys(1).ok()) << applicationLog();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(folder + "/" + names[3]); })) << applicationLog();
    EXPECT_TRUE(fs::exists(folder + "/" + names[2]));

    // The names the Finder's commands cannot carry, handed over as the plug-in stores them.
    auto copyPath = toolboxIndex("Copy Path");
    auto createFolder = toolboxIndex("Create Folder by File Name");
    ASSERT_TRUE(copyPath && createFolder);
    for (auto& name : handedOver) {
        auto path = documents() + "/" + name;
        ASSERT_TRUE(openURL(handOff(
            fmt::format("Clickora://finderSync?type=5&index={}", *createFolder), Value(Array { Value(path) }))));
        EXPECT_TRUE(waitUntil([&] { return fs::is_directory(documents() + "/" + fs::path(name).stem().string()); }))
            << applicationLog();
        EXPECT_TRUE(copyPathThroughHandOff(path)) << applicationLog();
    }

    EXPECT_EQ(pwnedFiles(), std::vector<std::string> {});
    for (auto& path : all)
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
}

TEST_F(EndToEndTest, NamesThatAreNoUTF8ReachTheApplicationByteForByte)
{
    // A byte that is no UTF-8 at the start, in the middle and at the end of the name.
    const std::vector<std::string> byteNames { "\xE9t\xE9.txt", "caf\xE9 cr\xE8me.txt", "menu\xFF" };
    auto downloads = home() + "/Downloads";
    auto music = home() + "/Music";
    auto modeOf = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    setAccessibility(true);
    // Access to Documents for the tools, then to each destination once.
    answer({ documents(), downloads, music });
    auto folderMode = modeOf(documents());
    for (auto& name : byteNames) {
        SCOPED_TRACE(testing::PrintToString(name));
        auto path = makeFile(name, name);
        fs::permissions(path, fs::perms::owner_read);

        ASSERT_TRUE(click("items", { name }, { "Grant Write Permission to Selected Files" }).ok());
        EXPECT_TRUE(waitUntil([&] {
            return modeOf(path)
                == (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
        })) << applicationLog();

        ASSERT_TRUE(click("items", { name }, { "Copy file to", "Downloads" }).ok());
        auto copied = finder().keys(1);
        ASSERT_TRUE(copied.ok()) << copied.error << "\n" << applicationLog();
        EXPECT_TRUE(waitUntil([&] { return contentsOf(downloads + "/" + name) == name; })) << applicationLog();

        ASSERT_TRUE(click("items", { name }, { "Move file to", "Music" }).ok());
        auto moved = finder().keys(1);
        ASSERT_TRUE(moved.ok()) << moved.error << "\n" << applicationLog();
        EXPECT_TRUE(waitUntil([&] { return contentsOf(music + "/" + name) == name; })) << applicationLog();
        EXPECT_FALSE(fs::exists(path));
    }
    // Only the named files were acted on: the folder itself was neither granted nor moved.
    EXPECT_TRUE(fs::is_directory(documents()));
    EXPECT_EQ(modeOf(documents()), folderMode);
    EXPECT_EQ(names(downloads).size(), 3u);
    EXPECT_EQ(names(music).size(), 3u);
}
