// Move and copy through the Finder: the application opens the destination in the Finder stand-in, puts the
// items on the pasteboard and sends the paste keystroke, which the Finder carries out.
#include "EndToEndTest.h"

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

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

namespace {

// A small tmpfs over a folder for the length of a test: a second file system (needs root).
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(std::string path)
        : m_path(std::move(path))
    {
        m_mounted = ::geteuid() == 0 && ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=512m,mode=0700") == 0;
    }
    ~ScopedTmpfs()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    std::string m_path;
    bool m_mounted { false };
};

} // namespace

TEST_F(EndToEndTest, MoveToAnotherFileSystemRemovesOnlyWhatItCopied)
{
    auto downloads = home() + "/Downloads";
    ScopedTmpfs volume(downloads);
    if (!volume.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    auto project = documents() + "/project";
    fs::create_directories(project + "/sub");
    std::ofstream(project + "/a.txt") << "a";
    std::ofstream(project + "/sub/b.txt") << "b";
    const std::string big(64 << 20, 'x'); // the copy takes a while; meanwhile new files keep arriving
    std::ofstream(project + "/big.bin") << big;
    setAccessibility(true);
    answer({ downloads, project });
    ASSERT_TRUE(click("items", { "project" }, { "Move file to", "Downloads" }).ok());

    std::atomic<bool> moving { true };
    std::vector<std::string> written;
    std::thread writer([&] {
        // From the moment the copy shows in the destination, a bounded number of files, so the volume never fills.
        while (moving && names(downloads).empty()) { }
        for (int index = 0; moving && index < 20000; ++index) {
            auto name = (index % 2 ? "sub/late-" : "late-") + std::to_string(index);
            std::ofstream out(project + "/" + name);
            if (out << name << std::flush)
                written.push_back(name);
            else
                break; // the folder has gone
        }
    });
    auto moved = finder().keys(1);
    moving = false;
    writer.join();
    ASSERT_TRUE(moved.ok()) << moved.error << "\n" << applicationLog();

    EXPECT_EQ(contentsOf(downloads + "/project/a.txt"), "a");
    EXPECT_EQ(contentsOf(downloads + "/project/sub/b.txt"), "b");
    EXPECT_EQ(contentsOf(downloads + "/project/big.bin").size(), big.size());
    std::size_t stayed = 0, lost = 0;
    for (auto& name : written) {
        bool inSource = contentsOf(project + "/" + name) == name;
        stayed += inSource;
        lost += !inSource && contentsOf(downloads + "/project/" + name) != name;
    }
    std::cout << "files written during the move: " << written.size() << ", stayed in the source: " << stayed
              << ", lost: " << lost << "\n";
    EXPECT_EQ(lost, 0u);
    auto* outcomes = moved.value.find("outcomes");
    ASSERT_TRUE(outcomes && outcomes->array() && outcomes->array()->size() == 1);
    auto* errors = outcomes->array()->front().find("errors");
    ASSERT_TRUE(errors && errors->array());
    // What stayed is reported, never a success.
    EXPECT_EQ(errors->array()->empty(), stayed == 0) << errors->description();
    if (stayed) {
        EXPECT_NE(errors->description().find("stayed in " + project), std::string::npos) << errors->description();
    }
    EXPECT_EQ(names(downloads), std::vector<std::string> { "project" }); // no temporary copy is left

    // A copy killed halfway leaves no partial file under the real name.
    auto huge = makeFile("huge.bin", std::string(256 << 20, 'y'));
    answer({ huge });
    ASSERT_TRUE(click("items", { "huge.bin" }, { "Copy file to", "Downloads" }).ok());
    auto pid = finder().pid();
    std::thread paste([&] { finder().keys(1); });
    bool started = waitUntil([&] { return names(downloads).size() > 1; }, 60);
    ::kill(pid, SIGKILL);
    paste.join();
    ASSERT_TRUE(started) << applicationLog();
    std::error_code error;
    if (fs::exists(downloads + "/huge.bin", error)) {
        EXPECT_EQ(fs::file_size(downloads + "/huge.bin"), std::uintmax_t(256) << 20) << "a partial file";
    }
    EXPECT_EQ(fs::file_size(huge), std::uintmax_t(256) << 20);
}
