// Hand-off URLs sent straight to the application through the session, as the plug-in's clicks arrive.
#include "EndToEndTest.h"

#include <fmt/format.h>

namespace {

std::string toolboxURL(std::size_t index) { return fmt::format("Clickora://finderSync?type=5&index={}", index); }

} // namespace

TEST_F(EndToEndTest, BadHandOffURLsChangeNothingAndTheApplicationKeepsAnswering)
{
    auto report = makeFile("report.txt", "figures");
    auto notes = makeFile("notes.md", "# Notes");

    // The first URL starts the application, which holds it until its settings are loaded.
    ASSERT_TRUE(openURL(handOff("Clickora://finderSync?type=5&index=10", Value(Array { Value(report) }))));
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == report; })) << applicationLog();
    ASSERT_TRUE(waitForApplication());
    auto pid = applicationPid();
    auto copyPath = toolboxIndex("Copy Path");
    ASSERT_EQ(copyPath, 10u);
    auto before = names(documents());
    auto desktopBefore = names(desktop());

    const std::vector<std::string> badURLs {
        "clickora://finderSync?type=5&index=10", // scheme in other letters
        "Other://finderSync?type=5&index=10",
        "Clickora://finder?type=5&index=10",
        "Clickora://FinderSync?type=5&index=10",
        "Clickora://finderSync",
        "Clickora://finderSync?index=10",
        "Clickora://finderSync?type=5",
        "Clickora://finderSync?type=five&index=10",
        "Clickora://finderSync?type=5&index=ten",
        "Clickora://finderSync?type=5&index=",
        "Clickora://finderSync?type=6&index=10",
        "Clickora://finderSync?type=256&index=10",
        "Clickora://finderSync?type=5&index=99999999999999999999999",
        "Clickora://finderSync?type=5&index=-1",
        "Clickora://finderSync?type=5&index=4000",
        "Clickora://finderSync?type=0&index=4000",
        "Clickora://finderSync?type=1&index=10001", // the copy panel's index with the move type
        "Clickora://finderSync?type=3&index=77",
        "Clickora://finderSync?type=4&index=-5",
        "Clickora://finderSync?type=5&index=0", // file information without a hash item
        "Clickora://finderSync?type=5&index=0&subIndex=12",
        "Clickora://",
        "Clickora:",
        "Clickora://finderSync?type=5&index=10&type=x&index=%ZZ",
    };
    // Each is followed by a good one, so that it reaches the application on its own (the session refuses
    // the foreign scheme itself).
    for (auto& url : badURLs) {
        openURL(url.find('?') == std::string::npos ? url : handOff(url, Value(Array { Value(notes) })));
        ASSERT_TRUE(copyPathThroughHandOff(report)) << url << "\n" << applicationLog();
        EXPECT_EQ(applicationPid(), pid) << url;
    }
    // A selection that is not a list of strings reaches the tools as an empty selection.
    for (auto& foreign : { Value(std::string("/etc/passwd")), Value(Array { Value(std::int64_t(7)) }),
             Value(Dictionary { { "path", Value(notes) } }), Value(Array { Value(notes), Value(true) }) }) {
        for (auto& url : { toolboxURL(*copyPath), std::string("Clickora://finderSync?type=0&index=1") }) {
            auto sent = handOff(url, foreign);
            openURL(sent);
            auto token = sent.substr(sent.rfind('=') + 1);
            ASSERT_TRUE(waitUntil([&] {
                auto pending = storedSelection();
                return !pending || !pending->dictionary() || !pending->dictionary()->count(token);
            })) << url;
            ASSERT_TRUE(copyPathThroughHandOff(notes)) << url;
        }
    }

    EXPECT_EQ(applicationPid(), pid);
    EXPECT_EQ(names(documents()), before);
    EXPECT_EQ(names(desktop()), desktopBefore);
}

TEST_F(EndToEndTest, AURLThatStartsTheApplicationIsCarriedOutOnceItHasLoaded)
{
    auto report = makeFile("report.txt");
    auto notes = makeFile("notes.final.md");
    ASSERT_FALSE(applicationPid());

    // Through the Finder: the first click starts the application; the second reaches it running.
    ASSERT_TRUE(click("items", { "report.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == report; })) << applicationLog();
    ASSERT_TRUE(applicationPid());
    auto pid = applicationPid();

    ASSERT_TRUE(click("items", { "report.txt", "notes.final.md" }, { "Copy File (Folder) Name" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == std::string("report\nnotes.final"); }))
        << applicationLog();
    EXPECT_EQ(applicationPid(), pid);
    EXPECT_TRUE(waitUntil([&] { return !storedSelection(); }));
}
