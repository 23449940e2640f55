// The Finder stand-in and the plug-in host, as processes: the `finder` program on a session daemon of the
// test's own, hosting the test plug-in staged in an application bundle.
#include "CGEvent.h"
#include "CGWindowList.h"
#include "FinderDriver.h"
#include "FinderFileCommands.h"
#include "FinderScript.h"
#include "NSPasteboard.h"
#include "NSURL.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Lists the titles of one menu level in order. An item without a text title becomes "---", so
// separators keep their place and the indexes match those of item(). A value without an items
// array gives an empty list.
std::vector<std::string> titles(const Value& menu)
{
    std::vector<std::string> result;
    if (auto* items = menu.find("items"); items && items->array()) {
        for (auto& item : *items->array()) {
            auto* title = item.find("title");
            result.push_back(title && title->string() ? *title->string() : "---");
        }
    }
    return result;
}

// Dereferences the array and indexes it unchecked, so the tests compare titles() first and go on
// only when the item is known to exist.
const Value& item(const Value& menu, std::size_t index) { return (*menu.find("items")->array())[index]; }

class FinderTest : public testing::Test {
protected:
    // The environment variables are set in the initializer list, before a test body starts any
    // process that should inherit them. The body then lays out the files and the bundle, which
    // must be in place before a FinderDriver is created.
    FinderTest()
        : m_folderEnvironment("FINDERSYNC_TEST_FOLDER", m_home.path("Documents").c_str())
        , m_recordEnvironment("FINDERSYNC_TEST_RECORD", m_home.path("record.txt").c_str())
    {
        fs::create_directories(folder());
        std::ofstream(folder() + "/a.txt") << "a";
        std::ofstream(folder() + "/b.txt") << "b";
        fs::create_directories(m_home.path("Documents2"));
        // The application bundle carrying the plug-in, as the Finder finds it through the registry.
        TestBundle(m_home.path("Applications/Tester.app"))
            .setInfo({ { "CFBundleIdentifier", Value("com.example.tester") }, { "CFBundleName", Value("Tester") } });
        // Names the Contents folder inside the extension's bundle; the bundle itself is its
        // parent, which is what gets the Info settings below.
        auto extension = m_home.path("Applications/Tester.app/Contents/PlugIns/Tester Extension.appex/Contents");
        TestBundle(fs::path(extension).parent_path().string())
            .setInfo({ { "CFBundleIdentifier", Value("com.example.tester.Extension") },
                { "CFBundleExecutable", Value("tester-extension") } });
        fs::create_directories(extension + "/MacOS");
        // The link's name has to equal CFBundleExecutable above, or the bundle would name a
        // program that is not there.
        fs::create_symlink(FINDERSYNC_TEST_PLUGIN_PATH, extension + "/MacOS/tester-extension");
    }
    // Runs before the members are destroyed, so the current session is dropped while the daemon
    // still exists.
    ~FinderTest() override { Session::setCurrent(nullptr); }

    std::string folder() const { return m_home.path("Documents"); }
    // Reads the file afresh on each call. If nothing has been recorded and the file does not
    // exist, the list is empty, which the test of refused clicks relies on.
    std::vector<std::string> recorded() const
    {
        std::ifstream in(m_home.path("record.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The home is declared first because the variables below take their paths from it. Members are
    // destroyed in reverse order, so the daemon goes before the environment is restored and the
    // home is removed.
    ScopedPlatformHome m_home;
    ScopedEnvironment m_folderEnvironment;
    ScopedEnvironment m_recordEnvironment;
    SessionDaemon m_daemon;
};

TEST_F(FinderTest, FindsThePluginInTheRegistryAndPublishesItsWindows)
{
    FinderDriver finder;
    ASSERT_TRUE(finder.isRunning());
    auto status = finder.command("status");
    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(*status.value.find("pluginRunning"), Value(true));
    EXPECT_NE(status.value.find("plugin")->string()->find("Tester Extension.appex/Contents/MacOS/tester-extension"),
        std::string::npos);
    EXPECT_EQ(finder.monitoredFolders(), std::vector<std::string> { folder() });

    ASSERT_TRUE(finder.open(folder()).ok());
    ASSERT_TRUE(finder.open(m_home.path("Documents2")).ok());
    // The trailing slash still means the same folder. No third window appears, and Documents moves
    // in front of Documents2, as the window list below confirms.
    ASSERT_TRUE(finder.open(folder() + "/").ok()) << "an open folder's window comes to the front";
    // Other processes' window names need the screen-recording permission.
    ASSERT_TRUE(
        Session::request("setPermission", { { "kind", Value("screenRecording") }, { "granted", Value(true) } }).ok());
    auto windows = CGWindowListCopyWindowInfo(kCGWindowListOptionOnScreenOnly, 0);
    // The list runs from front to back, so Documents comes first although Documents2 was opened
    // after it.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(*windows[0].find(kCGWindowOwnerName), Value("Finder"));
    EXPECT_EQ(*windows[0].find(kCGWindowOwnerPID), Value(std::int64_t(finder.pid())));
    EXPECT_EQ(*windows[0].find(kCGWindowName), Value("Documents"));
    EXPECT_EQ(*windows[1].find(kCGWindowName), Value("Documents2"));
    EXPECT_GT(windows[0].find(kCGWindowBounds)->find("Width")->toDouble().value_or(0), 0);
    EXPECT_TRUE(finder.quit());
}

TEST_F(FinderTest, MenusOfEachKindCarryTheSelectionAndTargetToTheClickedAction)
{
    FinderDriver finder;
    ASSERT_TRUE(finder.open(folder()).ok());
    // A name relative to the window's folder and an absolute path are both accepted, and the
    // recorded selection holds absolute paths for the two.
    ASSERT_TRUE(finder.select({ "a.txt", folder() + "/b.txt" }).ok());

    auto items = finder.menu("items");
    ASSERT_TRUE(items.ok()) << items.error;
    auto& menu = *items.value.find("menu");
    ASSERT_EQ(titles(menu), (std::vector<std::string> { "Record", "Tools", "Untargeted", "Quit" }));
    EXPECT_TRUE(item(menu, 0).find("image"));
    EXPECT_FALSE(item(menu, 1).find("image"));
    ASSERT_TRUE(item(menu, 1).find("submenu"));
    auto& tools = *item(menu, 1).find("submenu");
    // The separator takes index 1, which puts Beta at index 2 in the check that follows.
    ASSERT_EQ(titles(tools), (std::vector<std::string> { "Alpha", "---", "Beta" }));
    EXPECT_EQ(*item(tools, 2).find("enabled"), Value(false));
    EXPECT_EQ(FinderScript::menuText(menu),
        "Record [image]\nTools \u203a\n    Alpha\n    ----\n    Beta (disabled)\nUntargeted\nQuit\n");

    // The path is given by titles, one for each menu level. The reply carries the tag of the item
    // that was hit, here 10, and the same number starts the line the plug-in records.
    auto clicked = finder.click({ "Tools", "Alpha" });
    ASSERT_TRUE(clicked.ok()) << clicked.error;
    EXPECT_EQ(*clicked.value.find("tag"), Value(std::int64_t(10)));
    // An item without a target goes to the principal object.
    ASSERT_TRUE(finder.click({ "Untargeted" }).ok());
    auto selection = folder() + "/a.txt," + folder() + "/b.txt";
    // The click on the submenu item and the one on the item without a target must both record the
    // full selection and the folder, so the state is the same whichever object handles the action.
    EXPECT_EQ(recorded(),
        (std::vector<std::string> { "10 0 selection=" + selection + " target=" + folder(),
            "12 0 selection=" + selection + " target=" + folder() }));

    // After the tag, the second number of a recorded line follows the kind of menu: 0 for items, 1
    // for container, 2 for sidebar and 3 for toolbar.
    struct Case {
        const char* kind;
        const char* title;
        std::string line;
    } cases[] = {
        { "container", "New Here", "20 1 selection=" + folder() + " target=" + folder() },
        { "sidebar", "Sidebar Action", "30 2 selection=" + folder() + " target=" + folder() },
        { "toolbar", "Toolbar Action", "40 3 selection= target=" + folder() },
    };
    // With nothing selected, the container and sidebar menus record the folder itself as the
    // selection, while the toolbar menu records an empty one. All three still have the folder as
    // target.
    ASSERT_TRUE(finder.select({}).ok());
    for (auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto result = finder.menu(c.kind);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(titles(*result.value.find("menu")), std::vector<std::string> { c.title });
        ASSERT_TRUE(finder.click({ c.title }).ok());
        // The record grows with each click and keeps the earlier lines, so only the last one
        // belongs to this case.
        EXPECT_EQ(recorded().back(), c.line);
    }

    auto toolbar = finder.command("toolbar");
    ASSERT_TRUE(toolbar.ok()) << toolbar.error;
    EXPECT_EQ(*toolbar.value.find("name"), Value("Tester"));
    EXPECT_EQ(*toolbar.value.find("toolTip"), Value("Test tool tip"));
    EXPECT_EQ(*toolbar.value.find("image"), Value(true));
}

TEST_F(FinderTest, ClicksOnItemsThatCannotActAreRefused)
{
    FinderDriver finder;
    ASSERT_TRUE(finder.open(folder()).ok());
    // A window is open but no menu has been shown yet, so there is nothing to click.
    EXPECT_NE(finder.click({ "Record" }).error.find("noMenu"), std::string::npos);
    ASSERT_TRUE(finder.select({ "a.txt" }).ok());
    ASSERT_TRUE(finder.menu("items").ok());
    // Each path fails for its own reason: Beta is disabled, Tools only opens a submenu, Gamma does
    // not exist, and Record has no submenu in which Alpha could be found.
    struct Case {
        std::vector<std::string> path;
        const char* error;
    } cases[] = {
        { { "Tools", "Beta" }, "itemDisabled" },
        { { "Tools" }, "itemHasSubmenu" },
        { { "Tools", "Gamma" }, "noSuchItem" },
        { { "Record", "Alpha" }, "noSuchItem" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path.back());
        EXPECT_NE(finder.click(c.path).error.find(c.error), std::string::npos);
    }
    // Checks the effect as well as the error: a refused click must not have run an action in the
    // plug-in.
    EXPECT_TRUE(recorded().empty());
}

TEST_F(FinderTest, FoldersOutsideTheMonitoredOnesGetNoMenu)
{
    FinderDriver finder;
    // One folder is a sibling whose path begins with the monitored one's text, the other is its
    // parent. Comparing "Documents" with "Documents2" as plain text prefixes would wrongly count
    // the sibling as inside.
    for (auto& outside : { m_home.path("Documents2"), m_home.home() }) {
        SCOPED_TRACE(outside);
        ASSERT_TRUE(finder.open(outside).ok());
        auto result = finder.menu("container");
        ASSERT_TRUE(result.ok()) << result.error;
        // An unmonitored folder is a normal answer, not an error: the command succeeds, with a
        // null menu and monitored set to false.
        EXPECT_TRUE(result.value.find("menu")->isNull());
        EXPECT_EQ(*result.value.find("monitored"), Value(false));
    }
    fs::create_directories(folder() + "/Inner");
    ASSERT_TRUE(finder.open(folder() + "/Inner").ok());
    EXPECT_FALSE(finder.menu("container").value.find("menu")->isNull()) << "a folder inside a monitored one";
}

TEST_F(FinderTest, MountsAndUnmountsChangeTheMonitoredFolders)
{
    FinderDriver finder;
    auto disk = m_home.path("Volumes/Disk");
    fs::create_directories(disk);
    std::int64_t generation = 0;
    // The generation has to be read before the mount. waitForFolders then has a mark from before
    // the change and can tell the new list from the old one.
    ASSERT_EQ(finder.monitoredFolders(&generation).size(), 1u);

    ASSERT_TRUE(Session::request("mountVolume", { { "path", Value(disk) } }).ok());
    EXPECT_EQ(finder.waitForFolders(generation), (std::vector<std::string> { folder(), disk }));
    ASSERT_TRUE(finder.open(disk).ok());
    EXPECT_FALSE(finder.menu("container").value.find("menu")->isNull());

    // Takes the generation again, since the mount has changed the list; the earlier mark would not
    // set the unmount apart from it.
    finder.monitoredFolders(&generation);
    ASSERT_TRUE(Session::request("unmountVolume", { { "path", Value(disk) } }).ok());
    EXPECT_EQ(finder.waitForFolders(generation), std::vector<std::string> { folder() });
    // The window on the disk was never closed, yet its menu is gone, because the folder is no
    // longer monitored.
    EXPECT_TRUE(finder.menu("container").value.find("menu")->isNull());
}

// Whether the process is gone, reaped by its parent (a zombie still has its /proc entry).
bool reaped(pid_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

// Checks up to 1000 times with 20 milliseconds between, about 20 seconds in all, and stops as soon
// as the condition holds. The result comes from one last check.
bool eventually(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return condition();
}

TEST_F(FinderTest, APluginThatDiesIsReapedAndStartedAgainOnTheNextRequest)
{
    FinderDriver finder;
    ASSERT_TRUE(finder.open(folder()).ok());
    ASSERT_TRUE(finder.select({ "a.txt" }).ok());
    // Each case ends the plug-in in its own way, then makes either a new menu or a click the first
    // request that has to bring it back.
    struct Case {
        const char* name;
        std::function<void(FinderDriver&, pid_t)> end;
        bool clickFirst; // the next request is a click on the menu shown before the end
    } cases[] = {
        { "quits halfway through a click",
            [](FinderDriver& finder, pid_t) {
                EXPECT_FALSE(finder.click({ "Quit" }).ok()) << "the plug-in ended before it answered";
            },
            false },
        { "crashes on a signal", [](FinderDriver&, pid_t pid) { ASSERT_EQ(::kill(pid, SIGABRT), 0); }, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Showing a menu makes sure a plug-in process is running, so the pid taken next belongs to
        // the one that is about to end.
        ASSERT_TRUE(finder.menu("items").ok());
        auto before = finder.pluginPid();
        ASSERT_GT(before, 0);
        c.end(finder, before);
        EXPECT_TRUE(eventually([&] { return reaped(before); })) << "left as a zombie";
        // Lets the Finder finish dealing with the ended process before the next request is sent.
        ASSERT_TRUE(finder.waitIdle().ok());
        if (!c.clickFirst) {
            auto menu = finder.menu("items");
            ASSERT_TRUE(menu.ok()) << menu.error;
            EXPECT_EQ(titles(*menu.value.find("menu")).front(), "Record");
        }
        // In the crash case this click refers to a menu shown by the process that has died. It
        // must still reach the new process, with the selection made before the crash.
        auto clicked = finder.click({ "Record" });
        ASSERT_TRUE(clicked.ok()) << clicked.error;
        EXPECT_EQ(recorded().back(), "1 0 selection=" + folder() + "/a.txt target=" + folder());
        auto after = finder.pluginPid();
        EXPECT_GT(after, 0);
        // A different pid shows that a new process answered and not the old one.
        EXPECT_NE(after, before);
        EXPECT_EQ(*finder.command("status").value.find("pluginRunning"), Value(true));
    }
    EXPECT_TRUE(finder.quit());
}

TEST_F(FinderTest, BadCommandLinesAreRefusedWithAMessage)
{
    FinderDriver finder;
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        { "frobnicate", "unknown command 'frobnicate'" },
        { "open", "usage: open <folder>" },
        { "open relative/folder", "not an absolute path" },
        { "open /no/such/folder", "no such folder" },
        { "select a.txt", "no window is open" },
        { "menu sideways", "usage: menu" },
        { "menu items extra", "usage: menu" },
        { "menu sidebar Documents", "no window is open" },
        { "open 'unclosed", "unclosed quote '" },
        { "keys many", "usage: keys" },
        { "folders wait", "usage: folders" },
        { "click", "usage: click" },
        { "click Tools \u203a", "usage: click" },
    };
    // One Finder takes all these lines in turn, so a refused command must leave it able to read
    // the next. No window is open yet, and some of the expected messages depend on that.
    for (auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto result = finder.command(c.line);
        EXPECT_FALSE(result.ok());
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
    ASSERT_TRUE(finder.open(folder()).ok());
    EXPECT_NE(finder.select({ "missing.txt" }).error.find("no such item"), std::string::npos);
    // The same line failed above because no window was open. With one open, the relative path is
    // what gets refused, which shows the order of the two checks.
    EXPECT_NE(finder.command("menu sidebar Documents").error.find("not an absolute path"), std::string::npos);
    // This folder exists, so the message must differ from the one for a missing item: it lies
    // outside the folder of the open window.
    EXPECT_NE(finder.select({ m_home.path("Documents2") }).error.find("not in the window's folder"), std::string::npos);
}

TEST_F(FinderTest, AFolderOpenedThroughTheSessionTakesTheKeysTheApplicationPosts)
{
    FinderDriver finder;
    ASSERT_TRUE(finder.waitIdle().ok());
    auto destination = m_home.path("Documents2");
    ASSERT_TRUE(Session::current()->openURL(NSURL::fileURLWithPath(destination, true)->absoluteString()).ok());
    // The folder was opened through the session and not by a command to the Finder, so its arrival
    // has to be waited for before the windows are listed.
    ASSERT_TRUE(finder.waitIdle().ok());
    auto windows = finder.command("windows");
    ASSERT_TRUE(windows.ok()) << windows.error;
    ASSERT_EQ(windows.value.find("windows")->array()->size(), 1u);
    EXPECT_EQ(*(*windows.value.find("windows")->array())[0].find("folder"), Value(destination));

    NSPasteboard::generalPasteboard()->clearContents();
    // The file must be on the pasteboard before the keys are posted, since the paste reads it when
    // the key arrives.
    NSPasteboard::generalPasteboard()->writeObjects({ NSURL::fileURLWithPath(folder() + "/a.txt") });
    // Posts a press and then a release. Only the press counts, which is why keyDowns is 1 below.
    for (bool down : { true, false }) {
        auto event = CGEventCreateKeyboardEvent(nullptr, 9, down);
        CGEventSetFlags(event, 0x100000);
        CGEventPost(kCGSessionEventTap, event);
    }
    auto keys = finder.keys(1);
    ASSERT_TRUE(keys.ok()) << keys.error;
    EXPECT_EQ(*keys.value.find("keyDowns"), Value(std::int64_t(1)));
    ASSERT_TRUE(keys.value.find("outcomes"));
    auto& outcomes = *keys.value.find("outcomes")->array();
    // Asks the same mapping the Finder's commands are defined by, with the key and flags just
    // posted. If they form a command there must be exactly one outcome, a paste; otherwise the
    // press is counted but nothing is carried out.
    if (auto command = finderKeyCommand(9, 0x100000)) {
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(*outcomes[0].find("command"), Value("paste"));
    } else {
        EXPECT_TRUE(outcomes.empty()) << "only key commands are carried out";
    }
}

TEST(FinderScriptTest, WordsAndClickPaths)
{
    // Passed to each call to words(), which reports failure by returning no list.
    std::string error;
    EXPECT_EQ(*FinderScript::words(R"(open "My Folder" it\'s 'a "b"' x)", &error),
        (std::vector<std::string> { "open", "My Folder", "it's", "a \"b\"", "x" }));
    // Written as in a shell: the quotes close after "it", an escaped quote stands alone, and a new
    // quoted part adds the "s". The three pieces join into the single word "it's".
    EXPECT_EQ(*FinderScript::words("select 'it'\\''s'", &error), (std::vector<std::string> { "select", "it's" }));
    EXPECT_FALSE(FinderScript::words("open \"x", &error));
    // A backslash at the end has no character to escape, so it is refused like an unclosed quote.
    EXPECT_FALSE(FinderScript::words("open x\\", &error));
    EXPECT_EQ(FinderScript::clickTitles(" New File \u203a Text File "),
        (std::vector<std::string> { "New File", "Text File" }));
    EXPECT_EQ(FinderScript::clickTitles(" Copy Path "), std::vector<std::string> { "Copy Path" });
}

} // namespace
