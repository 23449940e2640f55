// Hand-offs to the companion applications and the open-in tools, checked against recorder applications that
// log exactly what reached them.
#include "EndToEndTest.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "RecorderBundle.h"
#include "SessionConnection.h"

#include <filesystem>
#include <fmt/format.h>

namespace fs = std::filesystem;

namespace {

const std::string kPackwellGroup = "7XH2K5M9QD.com.fernlake.Packwell";
const std::string kDragPasteboard = "Apple CFPasteboard drag";

std::string fileURL(const std::string& path) { return NSURL::fileURLWithPath(path, false)->absoluteString(); }

std::string text(const Dictionary& entry, const std::string& key)
{
    auto found = entry.find(key);
    return found != entry.end() && found->second.string() ? *found->second.string() : std::string();
}

std::string recorded(const RecorderBundle& recorder)
{
    std::string out;
    for (auto& entry : recorder.entries())
        out += Value(entry).description() + "\n";
    return out;
}

class CompanionRoadTest : public EndToEndTest {
protected:
    // The application runs with its settings stored.
    void SetUp() override
    {
        ASSERT_TRUE(openURL("Clickora://"));
        ASSERT_TRUE(waitForApplication());
        ASSERT_TRUE(waitUntil([&] { return !storedConfig().empty(); })) << applicationLog();
    }

    RecorderBundle recorder(RecorderBundle::Options options, const std::string& folder = "")
    {
        auto place = home() + "/Applications" + (folder.empty() ? "" : "/" + folder);
        fs::create_directories(place);
        return RecorderBundle(place, options);
    }
    void launch(const std::string& name)
    {
        // With this process's environment, so that it joins this session.
        auto result = request("launchApplication",
            { { "name", Value(name) }, { "environment", SessionConnection::launchEnvironment() } });
        ASSERT_TRUE(result.ok()) << result.error;
    }

    // The position of the first toolbox entry whose key holds the value.
    std::size_t tool(const std::string& key, const std::string& value)
    {
        auto config = storedConfig();
        auto& list = *config.at("toolboxList").array();
        for (std::size_t i = 0; i < list.size(); ++i) {
            auto* found = list[i].find(key);
            if (found && found->string() && *found->string() == value)
                return i;
        }
        ADD_FAILURE() << "no tool with " << key << " " << value;
        return 0;
    }
    // The plug-in's hand-off of a click on the tool, as it arrives when the tool is not in the menu.
    void clickTool(std::size_t index, const std::vector<std::string>& selection)
    {
        auto url = fmt::format("Clickora://finderSync?type=5&index={}", index);
        // An empty selection is not stored and the URL carries no token, as the plug-in sends it.
        if (!selection.empty())
            url = handOff(url, Value(Array(selection.begin(), selection.end())));
        ASSERT_TRUE(openURL(url));
    }
};

} // namespace

TEST_F(CompanionRoadTest, ArchiveRequestsReachPackwell)
{
    auto a = makeFile("a b.txt", "a");
    auto b = makeFile("b#1.txt", "b");
    auto packwell = recorder({ .name = "Packwell",
        .identifier = "com.fernlake.Packwell",
        .schemes = { "Packwell" },
        .notifications = { "CompressFromFinderSync", "DecompressFromFinderSync" },
        .defaults
        = { { kPackwellGroup, "DicOfCompressFromFinderSync" }, { kPackwellGroup, "FinderSyncSelectedUrls" } } });
    launch("Packwell");
    ASSERT_FALSE(packwell.waitFor("launched").empty());

    // Not in Packwell's own menu layout: the request dictionary, then the notification 0.5 s later.
    clickTool(tool("toolType", "Compressed to zip By Packwell"), { a, b });
    auto posted = packwell.waitFor("notification");
    ASSERT_EQ(posted.size(), 1u) << recorded(packwell);
    EXPECT_EQ(text(posted[0], "name"), "CompressFromFinderSync");
    // The recorder writes the state it saw right after the notification.
    auto states = packwell.waitFor("defaults", 2);
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0].at("value"),
        Value(Dictionary { { "Files", Value(fileURL(a) + "|" + fileURL(b)) }, { "Type", Value("zip") },
            { "Method", Value("-mx1") }, { "Separate", Value("0") } }));
    EXPECT_TRUE(fileURL(a).find("a%20b.txt") != std::string::npos);

    // In the layout as its fourth entry: the selection in Packwell's suite and its URL with the index.
    auto config = Value(Dictionary { { "rightMenu",
        Value(Array { Value(Dictionary { { "item", Value("Preview") } }), Value(Dictionary {}),
            Value(Dictionary { { "item", Value("Compress as 7z") } }),
            Value(Dictionary { { "item", Value("Compress as zip") }, { "enable", Value(false) } }) }) } });
    auto defaults = NSUserDefaults::initWithSuiteName(kPackwellGroup);
    ASSERT_TRUE(defaults);
    defaults->setObject(config, "config");
    defaults->synchronize();
    clickTool(tool("toolType", "Compressed to zip By Packwell"), { b });
    auto urls = packwell.waitFor("url");
    ASSERT_EQ(urls.size(), 1u) << applicationLog();
    EXPECT_EQ(text(urls[0], "url"), "Packwell://finderSync?index=3");
    auto after = packwell.waitFor("defaults", 4);
    ASSERT_GE(after.size(), 4u);
    EXPECT_EQ(after.back().at("value"), Value(Array { Value(b) }));
}

TEST_F(CompanionRoadTest, WithoutPackwellOrSnapbayTheirStorePagesOpen)
{
    auto browser = recorder({ .name = "Browser", .identifier = "org.example.browser", .schemes = { "https" } });
    auto a = makeFile("a.txt");
    clickTool(tool("toolType", "Compressed to 7z By Packwell"), { a });
    ASSERT_EQ(browser.waitFor("url").size(), 1u) << applicationLog();
    clickTool(tool("toolType", "Screenshots by Snapbay"), {});
    auto pages = browser.waitFor("url", 2);
    ASSERT_EQ(pages.size(), 2u) << applicationLog();
    EXPECT_EQ(text(pages[0], "url").rfind("https://apps.apple.com/app/id", 0), 0u);
    EXPECT_NE(text(pages[0], "url"), text(pages[1], "url"));
}

TEST_F(CompanionRoadTest, PinningPutsOnlyTheImagesOnTheDragPasteboard)
{
    auto one = makeFile("one.png", "png");
    auto two = makeFile("two shot.jpg", "jpg");
    auto notes = makeFile("notes.txt");
    fs::create_directories(documents() + "/Album.png");
    auto snapbay = recorder({ .name = "Snapbay",
        .identifier = "com.fernlake.Snapbay",
        .notifications = { "PinFromPasteboardByClickora", "ScreenShotsByFernlakeGroup" },
        .pasteboards = { kDragPasteboard } });
    launch("Snapbay");
    ASSERT_FALSE(snapbay.waitFor("launched").empty());
    answer({ documents() });

    ASSERT_TRUE(
        click("items", { "one.png", "notes.txt", "Album.png", "two shot.jpg" }, { "Snapbay Sticker & Markup" }).ok());
    auto posted = snapbay.waitFor("notification");
    ASSERT_EQ(posted.size(), 1u) << applicationLog();
    EXPECT_EQ(text(posted[0], "name"), "PinFromPasteboardByClickora");
    auto pasteboard = snapbay.waitFor("pasteboard");
    ASSERT_EQ(pasteboard.size(), 1u);
    EXPECT_EQ(pasteboard[0].at("urls"), Value(Array { Value(fileURL(one)), Value(fileURL(two)) }));

    // A selection without an image changes nothing and posts nothing; a screenshot needs no selection.
    clickTool(tool("toolType", "Pin、Annotation by Snapbay"), { notes });
    // Hand-offs that arrive together are one batch of which only the first counts: send until one is seen.
    for (int attempt = 0; attempt < 10 && snapbay.entries("notification").size() < 2; ++attempt) {
        clickTool(tool("toolType", "Screenshots by Snapbay"), {});
        snapbay.waitFor("notification", 2, 3);
    }
    posted = snapbay.entries("notification");
    ASSERT_GE(posted.size(), 2u) << applicationLog();
    EXPECT_EQ(text(posted[1], "name"), "ScreenShotsByFernlakeGroup");
    EXPECT_EQ(
        snapbay.waitFor("pasteboard", 2).back().at("urls"), Value(Array { Value(fileURL(one)), Value(fileURL(two)) }));
}

TEST_F(CompanionRoadTest, OpenInReachesEachApplicationItsOwnWay)
{
    auto project = documents() + "/My Project";
    fs::create_directories(project);
    auto readme = makeFile("README.md", "# read me");

    // Terminal not running: it is started with the folder.
    auto terminal = recorder({ .name = "Terminal",
        .identifier = "com.apple.Terminal",
        .services = { { "New Terminal at Folder", "newTerminalAtFolder" },
            { "New Terminal Tab at Folder", "newTerminalTabAtFolder" } } });
    // Access is asked for the item itself: the folder, then the file.
    answer({ project, readme });
    ASSERT_TRUE(click("items", { "My Project" }, { "Open in Terminal" }).ok());
    auto opened = terminal.waitFor("url");
    ASSERT_EQ(opened.size(), 1u) << applicationLog();
    EXPECT_EQ(text(opened[0], "url"), NSURL::fileURLWithPath(project, true)->absoluteString());

    // Terminal running: its service opens a window at the folder (the tool's option is a new window), with the
    // path on a pasteboard of its own.
    // Only the first of several items counts.
    clickTool(tool("appName", "Terminal"), { project, readme });
    auto services = terminal.waitFor("service");
    ASSERT_EQ(services.size(), 1u) << applicationLog();
    EXPECT_EQ(text(services[0], "message"), "newTerminalAtFolder");
    EXPECT_EQ(text(services[0], "string"), project);

    // An editor known by another name gets the file.
    auto code = recorder({ .name = "Visual Studio Code", .identifier = "com.microsoft.VSCode" });
    clickTool(tool("appName", "VSCode"), { readme });
    auto edited = code.waitFor("url");
    ASSERT_EQ(edited.size(), 1u) << applicationLog();
    EXPECT_EQ(text(edited[0], "url"), fileURL(readme));

    // An application only a search of the applications folders finds is started, without the item.
    auto typora = recorder({ .name = "Typora", .identifier = "abnerworks.Typora" }, "Writing/Editors");
    clickTool(tool("appName", "Typora"), { readme });
    ASSERT_EQ(typora.waitFor("launched").size(), 1u) << applicationLog();
    EXPECT_TRUE(typora.entries("url").empty());

    // An application that is nowhere: the alert names it.
    answer({ "1" });
    clickTool(tool("appName", "Obsidian"), { readme });
    EXPECT_TRUE(waitUntil([&] { return applicationLog().find("Obsidian does not exist") != std::string::npos; }))
        << applicationLog();
}

TEST_F(CompanionRoadTest, ServicesOfTheApplicationRunFromTheFinder)
{
    auto browser = recorder({ .name = "Browser", .identifier = "org.example.browser", .schemes = { "https" } });
    auto odd = makeFile("Q&A=1+1#?.txt");
    ASSERT_TRUE(finder().open(documents()).ok());
    ASSERT_TRUE(finder().select({ "Q&A=1+1#?.txt" }).ok());
    auto result = finder().performService("Translate with Google");
    ASSERT_TRUE(result.ok()) << result.error;
    auto pages = browser.waitFor("url");
    ASSERT_EQ(pages.size(), 1u) << applicationLog();
    auto page = text(pages[0], "url");
    EXPECT_EQ(page.rfind("https://translate.google.com/?sl=auto&tl=en&text=", 0), 0u) << page;
    EXPECT_NE(page.find("Q%26A%3D1%2B1%23%3F.txt&op=translate"), std::string::npos) << page;
}
