// The settings window of the running application, driven through the session as a person does: found in the
// window list, its controls found through accessibility, clicked and typed at with input posted to the session;
// each change shows in the next menu of the Finder stand-in.
#include "EndToEndTest.h"
#include "RecorderBundle.h"

#include <csignal>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gmock/gmock.h>
#include <tuple>

namespace fs = std::filesystem;

namespace {

using ::testing::Contains;
using ::testing::Not;

const std::vector<std::string> kPages { "General", "New File", "Send to...", "Common Folders", "File Icon", "Toolbox",
    "Study tutorial", "Free Apps", "Contact us" };

class SettingsWindowRoadTest : public EndToEndTest {
protected:
    // The Finder runs first, so the application finds its plug-in elected and in use. The test reads the
    // application's windows as an assistive tool does, which needs the accessibility permission.
    void SetUp() override
    {
        finder();
        setAccessibility(true);
    }

    // Starts the application, which shows its settings window.
    std::optional<ScreenWindow> openSettings()
    {
        launchApplication();
        auto window = waitForApplicationWindow();
        EXPECT_TRUE(window) << applicationLog();
        return window;
    }
    // Switches to the page in the sidebar; true once its entry shows as selected.
    bool switchTo(const ScreenWindow& window, const std::string& page)
    {
        return clickElement(window, "AXRow", page)
            && waitForElement(window, "AXRow", page, {}, [](auto& row) { return row.value == "1"; });
    }
    std::optional<ScreenWindow> openPage(const std::string& page)
    {
        auto window = openSettings();
        if (!window || !switchTo(*window, page)) {
            ADD_FAILURE() << "no page " << page << "\n" << (window ? described(*window) : std::string());
            return std::nullopt;
        }
        return window;
    }
    // Waits for the check box (by title, or the one in the row) to show the state.
    bool showsState(const ScreenWindow& window, const std::string& title, const std::string& row, bool on)
    {
        return waitForElement(window, "AXCheckBox", title, row, [&](auto& box) {
            return box.value == (on ? "1" : "0");
        }).has_value();
    }
    // The window's elements, a line each, for failure messages.
    std::string described(const ScreenWindow& window)
    {
        std::string text;
        for (auto& e : elements(window))
            text += fmt::format("{} '{}' '{}' in '{}' at {},{} {}x{}{}\n", e.role, e.title, e.value, e.row,
                e.frame.origin.x, e.frame.origin.y, e.frame.size.width, e.frame.size.height,
                e.enabled ? "" : " (disabled)");
        return text;
    }
    // The items of the menu of that kind for the selection, down to the submenu at the titles.
    Array menuItems(const std::string& kind, const std::vector<std::string>& selection,
        const std::vector<std::string>& submenu = {})
    {
        finder().open(documents());
        EXPECT_TRUE(finder().select(selection).ok());
        auto result = finder().menu(kind);
        const Value* menu = result.value.find("menu");
        for (auto& title : submenu) {
            auto* items = menu ? menu->find("items") : nullptr;
            menu = nullptr;
            if (!items || !items->array())
                break;
            for (auto& item : *items->array()) {
                auto* itemTitle = item.find("title");
                if (itemTitle && itemTitle->string() && *itemTitle->string() == title)
                    menu = item.find("submenu");
            }
        }
        auto* items = menu ? menu->find("items") : nullptr;
        return items && items->array() ? *items->array() : Array {};
    }
    // Waits until the menu of that kind for the selection (its submenu at the titles) offers the title, or
    // no longer does.
    bool waitForMenuTitle(const std::string& title, bool offered, const std::string& kind = "items",
        const std::vector<std::string>& selection = { "notes.txt" }, const std::vector<std::string>& submenu = {})
    {
        return waitUntil([&] {
            auto shown = titles(menuItems(kind, selection, submenu));
            return (std::find(shown.begin(), shown.end(), title) != shown.end()) == offered;
        });
    }
    std::vector<std::string> titles(const Array& items)
    {
        std::vector<std::string> result;
        for (auto& item : items) {
            auto* title = item.find("title");
            result.push_back(title && title->string() ? *title->string() : "---");
        }
        return result;
    }
    // The running application's activation policy as the session lists it (0 in the Dock, 1 not).
    std::optional<std::int64_t> dockPolicy()
    {
        auto pid = applicationPid();
        auto list = request("runningApplications");
        for (auto& entry : list.value.array() ? *list.value.array() : Array {}) {
            auto* entryPid = entry.find("pid");
            auto* policy = entry.find("activationPolicy");
            if (pid && entryPid && policy && entryPid->toInt64() == std::optional<std::int64_t>(*pid))
                return policy->toInt64();
        }
        return std::nullopt;
    }
    std::string folder(const std::string& name)
    {
        auto path = home() + "/" + name;
        fs::create_directories(path);
        return path;
    }
};

TEST_F(SettingsWindowRoadTest, GeneralUsageScopeTakesTheMenuOntoExternalDisks)
{
    auto disk = folder("Volumes/Backup");
    ASSERT_TRUE(request("mountVolume", { { "path", Value(disk) } }).ok());
    std::int64_t generation = 0;
    EXPECT_THAT(finder().monitoredFolders(), Not(Contains(disk))) << "the system disk only, at first";

    auto window = openPage("General");
    ASSERT_TRUE(window);
    finder().monitoredFolders(&generation);
    ASSERT_TRUE(choosePopUpItem(*window, "System disk + External disk")) << described(*window);
    EXPECT_THAT(finder().waitForFolders(generation), Contains(disk)) << applicationLog();
    ASSERT_TRUE(finder().open(disk).ok());
    auto menu = finder().menu("container");
    ASSERT_TRUE(menu.ok()) << menu.error;
    EXPECT_FALSE(menu.value.find("menu")->isNull()) << "the plug-in offers its menu on the disk";
    EXPECT_TRUE(storedConfig().at("shouldShowMenuOnExternalDisk").toBool().value_or(false));
}

TEST_F(SettingsWindowRoadTest, ToolboxRowBoxTakesTheToolOutOfTheMenu)
{
    makeFile("notes.txt");
    ASSERT_THAT(menuTitles("items", { "notes.txt" }), Contains("Copy Path"));
    auto window = openPage("Toolbox");
    ASSERT_TRUE(window);
    ASSERT_TRUE(showsState(*window, "", "Copy Path", true)) << described(*window);
    ASSERT_TRUE(clickElement(*window, "AXCheckBox", "", "Copy Path"));
    ASSERT_TRUE(showsState(*window, "", "Copy Path", false)) << described(*window);
    EXPECT_TRUE(waitForMenuTitle("Copy Path", false)) << applicationLog();
    EXPECT_THAT(menuTitles("items", { "notes.txt" }), Contains("Copy File (Folder) Name"));

    // The Finder's window now stands in front of the box: a click on the settings window brings it back.
    ASSERT_TRUE(clickElement(*window, "AXCheckBox", "", "Copy Path"));
    ASSERT_TRUE(showsState(*window, "", "Copy Path", true)) << described(*window);
    EXPECT_TRUE(waitForMenuTitle("Copy Path", true)) << applicationLog();
}

TEST_F(SettingsWindowRoadTest, ToolboxNameTypedInTheWindowIsTheMenusTitle)
{
    makeFile("notes.txt");
    auto window = openPage("Toolbox");
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickElement(*window, "AXTextField", "Copy Path", "Copy Path", 2));
    typeText(" Now\n");
    ASSERT_TRUE(waitForElement(*window, "AXTextField", "Copy Path Now")) << described(*window);
    EXPECT_TRUE(waitForMenuTitle("Copy Path Now", true)) << applicationLog();
}

TEST_F(SettingsWindowRoadTest, FileIconShowIconTakesTheIconsOffTheSubmenu)
{
    makeFile("notes.txt");
    auto hasImages = [&] {
        auto items = menuItems("items", { "notes.txt" }, { "File Icon" });
        return std::any_of(items.begin(), items.end(), [](auto& item) { return item.find("image") != nullptr; });
    };
    ASSERT_TRUE(hasImages());
    auto window = openPage("File Icon");
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickElement(*window, "AXCheckBox", "Show Icon"));
    ASSERT_TRUE(showsState(*window, "Show Icon", "", false)) << described(*window);
    EXPECT_TRUE(waitUntil([&] { return !hasImages(); })) << applicationLog();
    EXPECT_THAT(titles(menuItems("items", { "notes.txt" }, { "File Icon" })), Contains("Word"));
}

TEST_F(SettingsWindowRoadTest, NewFileTemplateAddedInTheWindowMakesFilesWithItsBytes)
{
    makeFile("notes.txt");
    auto templates = folder("Templates");
    auto source = templates + "/Budget.csv";
    std::ofstream(source, std::ios::binary) << "year,amount\n2026,\x01\x02\n";
    auto window = openPage("New File");
    ASSERT_TRUE(window);
    answer({ source, "" }); // the panel takes several files: an empty line ends them
    ASSERT_TRUE(clickElement(*window, "AXButton", "Add Template File"));
    ASSERT_TRUE(waitForMenuTitle("Budget", true, "items", { "notes.txt" }, { "New File" })) << applicationLog();

    // The new template's row comes last, below the part of the list that shows: the wheel turned over the
    // list brings it into the window.
    auto budgetRow = [&] {
        auto shown = elements(*window);
        return std::any_of(shown.begin(), shown.end(), [](auto& e) { return e.label() == "Budget"; });
    };
    ASSERT_TRUE(waitForElement(*window, "AXTextField", "TXT")) << described(*window);
    EXPECT_FALSE(budgetRow()) << described(*window);
    ASSERT_TRUE(scrollElement(*window, "AXTextField", "TXT", -100)) << described(*window);
    auto budget = waitForElement(*window, "AXTextField", "Budget");
    ASSERT_TRUE(budget) << described(*window);
    EXPECT_TRUE(CGRectContainsRect(window->bounds, budget->frame));
    EXPECT_FALSE(waitForElement(*window, "AXTextField", "TXT", {}, nullptr, 0)) << "the list's top scrolled away";
    answer({ documents() });
    auto clicked = click("items", { "notes.txt" }, { "New File", "Budget" });
    ASSERT_TRUE(clicked.ok()) << clicked.error;
    std::string made;
    ASSERT_TRUE(waitUntil([&] {
        for (auto& name : names(documents()))
            if (name.ends_with(".csv"))
                made = documents() + "/" + name;
        return !made.empty();
    })) << applicationLog();
    EXPECT_TRUE(waitUntil([&] { return contentsOf(made) == contentsOf(source); })) << made;
    EXPECT_EQ(contentsOf(source), "year,amount\n2026,\x01\x02\n") << "the chosen file stays as it was";
}

TEST_F(SettingsWindowRoadTest, SendToFolderAddedInTheWindowReceivesMovedAndCopiedFiles)
{
    auto work = folder("Work");
    auto copied = makeFile("copied.txt", "copied");
    auto moved = makeFile("moved.txt", "moved");
    auto window = openPage("Send to...");
    ASSERT_TRUE(window);
    answer({ work, "" });
    ASSERT_TRUE(clickElement(*window, "AXButton", "+"));
    ASSERT_TRUE(waitForElement(*window, "AXTextField", "Work")) << described(*window);
    for (auto* submenu : { "Move file to", "Copy file to" }) {
        EXPECT_TRUE(waitForMenuTitle("Work", true, "items", { "copied.txt" }, { submenu })) << submenu;
    }

    answer({ work, copied });
    ASSERT_TRUE(click("items", { "copied.txt" }, { "Copy file to", "Work" }).ok());
    ASSERT_TRUE(finder().keys(1).ok()) << applicationLog();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(work + "/copied.txt"); })) << applicationLog();
    EXPECT_EQ(contentsOf(work + "/copied.txt"), "copied");
    EXPECT_EQ(contentsOf(copied), "copied");

    answer({ moved });
    ASSERT_TRUE(click("items", { "moved.txt" }, { "Move file to", "Work" }).ok());
    ASSERT_TRUE(finder().keys(1).ok()) << applicationLog();
    ASSERT_TRUE(waitUntil([&] { return fs::exists(work + "/moved.txt"); })) << applicationLog();
    EXPECT_EQ(contentsOf(work + "/moved.txt"), "moved");
    EXPECT_FALSE(fs::exists(moved));
}

TEST_F(SettingsWindowRoadTest, CommonFoldersBoxTakesThemOutOfTheFolderMenu)
{
    ASSERT_THAT(menuTitles("container", {}), Contains("Common Folders"));
    auto window = openPage("Common Folders");
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickElement(*window, "AXCheckBox", "Enable common directories"));
    ASSERT_TRUE(showsState(*window, "Enable common directories", "", false)) << described(*window);
    EXPECT_TRUE(waitForMenuTitle("Common Folders", false, "container", {})) << applicationLog();
}

// A click on the page's element opens one https page in the browser; its address.
class PageLinkRoadTest : public SettingsWindowRoadTest,
                         public testing::WithParamInterface<std::tuple<const char*, const char*, const char*>> { };

TEST_P(PageLinkRoadTest, AClickOpensThePageInTheBrowser)
{
    auto [page, role, title] = GetParam();
    fs::create_directories(home() + "/Applications");
    RecorderBundle browser(
        home() + "/Applications", { .name = "Browser", .identifier = "org.example.browser", .schemes = { "https" } });
    auto window = openPage(page);
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickElement(*window, role, title)) << described(*window);
    auto pages = browser.waitFor("url", 1, 30);
    ASSERT_EQ(pages.size(), 1u) << applicationLog();
    auto* url = pages.front().count("url") ? pages.front().at("url").string() : nullptr;
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->starts_with("https://")) << *url;
    if (std::string(page) == "Free Apps")
        EXPECT_TRUE(url->ends_with("/packwell/")) << *url;
}

INSTANTIATE_TEST_SUITE_P(Pages, PageLinkRoadTest,
    testing::Values(std::make_tuple("Study tutorial", "AXButton", "Teaching Video"),
        std::make_tuple("Free Apps", "AXStaticText", "Packwell"),
        std::make_tuple("Contact us", "AXButton", "Manual support >>")),
    [](const auto& info) {
        std::string name = std::get<0>(info.param);
        std::erase(name, ' ');
        return name;
    });

TEST_F(SettingsWindowRoadTest, EverySidebarEntryThenCloseLeavesTheApplicationRunning)
{
    auto window = openSettings();
    ASSERT_TRUE(window);
    auto pid = applicationPid();
    EXPECT_TRUE(waitUntil([&] { return dockPolicy() == 0; })) << "in the Dock while the window shows";
    for (auto& page : kPages)
        EXPECT_TRUE(switchTo(*window, page)) << page << "\n" << described(*window);
    ASSERT_TRUE(clickElement(*window, "AXButton", "close"));
    EXPECT_TRUE(waitUntil([&] { return !waitForApplicationWindow("", 0.1); })) << "the window left the screen";
    EXPECT_TRUE(waitUntil([&] { return dockPolicy() == 1; })) << "out of the Dock once it closed";
    EXPECT_EQ(applicationPid(), pid) << applicationLog();
    // It still carries clicks out, and shows the window again when opened again.
    EXPECT_TRUE(copyPathThroughHandOff(makeFile("notes.txt"))) << applicationLog();
    launchApplication();
    EXPECT_TRUE(waitForApplicationWindow()) << applicationLog();
    EXPECT_EQ(applicationPid(), pid);
}

TEST_F(SettingsWindowRoadTest, TheStatusItemsMenuOpensTheWindowOnItsPage)
{
    auto window = openSettings();
    ASSERT_TRUE(window);
    ASSERT_TRUE(clickElement(*window, "AXButton", "close"));
    ASSERT_TRUE(waitUntil([&] { return !waitForApplicationWindow("", 0.1); })) << "the window left the screen";

    auto statusItem = waitForApplicationWindow("", 30, 25);
    ASSERT_TRUE(statusItem) << applicationLog();
    // The menu: 1 Preferences Setting, 2 ---, 3 Study tutorial, 4 Free Apps, 5 Contact us, 6 ---, 7 Quit.
    answer({ "4" });
    ASSERT_TRUE(clickElement(*statusItem, "AXMenuBarItem", ""));
    window = waitForApplicationWindow();
    ASSERT_TRUE(window) << applicationLog();
    EXPECT_TRUE(waitForElement(*window, "AXRow", "Free Apps", {}, [](auto& row) { return row.value == "1"; }))
        << described(*window);
    EXPECT_TRUE(waitForElement(*window, "AXStaticText", "Packwell")) << described(*window);
}

TEST_F(SettingsWindowRoadTest, ASessionStartedAfreshGetsTheWindowAgain)
{
    auto window = openSettings();
    ASSERT_TRUE(window);
    ASSERT_EQ(::kill(daemonPid(), SIGKILL), 0);
    // The clients start a new daemon; the application publishes its window there, and it takes clicks.
    std::optional<ScreenWindow> again;
    ASSERT_TRUE(waitUntil([&] {
        again = waitForApplicationWindow("", 0.1);
        return again.has_value();
    })) << applicationLog();
    setAccessibility(true); // the new daemon starts with none granted
    EXPECT_EQ(again->bounds, window->bounds);
    EXPECT_TRUE(switchTo(*again, "Toolbox")) << described(*again);
}

} // namespace
