/*
 * Runs the plug-in's principal object against an in-process session and checks the folders it
 * monitors, the menus it builds and the links it sends. A test shapes the surroundings with
 * store(), install() and mount(), sets the controller's selection, then builds a menu and performs
 * an action on it. Links from menu actions end in the recorder that SetUp() installs, while
 * launches of the application are read from the session through launchedWith(). Notifications take
 * effect only once the clock has run until idle. The controller, RightMenu and the user defaults
 * are shared by the whole process, so what one test leaves in them can reach the next.
 */
#include "Config.h"
#include "FIFinderSyncController.h"
#include "FinderSync.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "MenuDescription.h"
#include "MenuModelServices.h"
#include "NSBundle.h"
#include "NSDistributedNotificationCenter.h"
#include "NSMenuItem.h"
#include "NSObject+Notification.h"
#include "NotificationNames.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "SelectionHandOff.h"
#include "SessionTestFixture.h"
#include "TestBundle.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace {

// The whole program runs with the staged plug-in bundle as its main bundle, in English.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The tests compare English text such as "Move file to", so the language is fixed before
        // any of them runs.
        m_language = std::make_unique<ScopedEnvironment>("LANGUAGE", "en");
        NSBundle::setMainBundlePathForTesting(CLICKORA_STAGED_APPEX);
    }
    void TearDown() override
    {
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        m_language.reset();
    }
    // Held by pointer so that the setting lasts from SetUp() to TearDown() and not for the life of
    // this object.
    std::unique_ptr<ScopedEnvironment> m_language;
};
// GoogleTest takes ownership of the environment, so it must not be deleted here. The variable
// exists only to make the registration run during static initialisation.
[[maybe_unused]] auto* s_environment = ::testing::AddGlobalTestEnvironment(new Environment);

using URLs = std::vector<std::shared_ptr<NSURL>>;

// Lets URL lists be compared by value, since two shared pointers to equal URLs would differ. The
// entries must not be null.
std::vector<std::string> paths(const URLs& urls)
{
    std::vector<std::string> result;
    for (auto& url : urls)
        result.push_back(url->path());
    return result;
}

class FinderSyncTest : public SessionTestFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the session and the peers used below come from it.
        SessionTestFixture::SetUp();
        // The URL without its selection token, and the selection stored under the token when it was opened.
        MenuModelServices::shared().openURL = [this](const std::string& url) {
            // A link without the marker is kept whole, because find() then gives npos and substr()
            // takes everything.
            opened.push_back(url.substr(0, url.find("&selection=")));
            // Grows in step with `opened`, so the same index in both describes one link. The entry
            // is empty when the link came with no stored selection.
            selectionWhenOpened.push_back(SelectionHandOff::pendingValue(url));
        };
        // The controller outlives each test, so the selection and folders of an earlier one are
        // cleared here.
        controller()->setSelection(std::nullopt, nullptr);
        controller()->setDirectoryURLs({});
        // A second connection to the session, through which the tests mount and unmount volumes.
        m_system = peer(4000);
    }
    void TearDown() override
    {
        // The recorder captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        MenuModelServices::shared().reset();
        // The shared menu would otherwise carry this test's principal object over into the next
        // test.
        RightMenu::shared()->setTarget(nullptr);
        m_system.reset();
        SessionTestFixture::TearDown();
    }

    static std::shared_ptr<FIFinderSyncController> controller() { return FIFinderSyncController::defaultController(); }

    // Stores the settings where the application leaves them for the plug-in: the defaults but for the flags
    // given.
    void store(const Dictionary& flags = {})
    {
        QZUserDefaults::shared().setGroupName(CLICKORA_APP_GROUP);
        // Without flags this still stores an empty dictionary, which is not the same as having no
        // settings at all.
        QZUserDefaults::shared().setObjectForGroupKey(Value(flags), "config");
    }
    // An installed application with the identifier (and the "Clickora" scheme for this edition).
    void install(const std::string& identifier, const std::string& name)
    {
        Dictionary info { { "CFBundleIdentifier", Value(identifier) }, { "CFBundleName", Value(name) },
            { "CFBundleExecutable", Value(name) } };
        if (identifier == CLICKORA_BUNDLE_IDENTIFIER)
            info["CFBundleURLTypes"]
                = Value(Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array { Value("Clickora") }) } }) });
        TestBundle(home().path("Applications/" + name + ".app")).setInfo(info);
    }
    // The URLs the plug-in opened through the workspace (the launches the session was asked for).
    std::vector<std::string> launchedWith()
    {
        // One launch can carry several URLs; they are joined in the order of the requests. The
        // test with a running application counts its openURL events separately.
        std::vector<std::string> urls;
        for (auto& launch : session().launchRequests())
            urls.insert(urls.end(), launch.urls.begin(), launch.urls.end());
        return urls;
    }
    std::string volume(const std::string& name)
    {
        // Only creates the folder; the session learns of the volume through mount().
        auto path = home().path("Volumes/" + name);
        std::filesystem::create_directories(path);
        return path;
    }
    void mount(const std::string& path)
    {
        // A failed ASSERT leaves this helper only, and the calling test goes on.
        ASSERT_TRUE(m_system->request("mountVolume", { { "path", Value(path) } }).ok());
    }
    std::shared_ptr<NSURL> file(const std::string& name) { return NSURL::fileURLWithPath(folder.writeFile(name, "x")); }
    // The title is arbitrary: the actions of FinderSync read nothing but the tag.
    static NSMenuItemRef item(long tag)
    {
        auto item = NSMenuItem::makeItem("item", "");
        item->setTag(tag);
        return item;
    }

    // Lies outside the volumes root, so mounting it serves as the case of a volume that must be
    // ignored.
    TemporaryDirectory folder;
    std::shared_ptr<InProcessConnection> m_system;
    std::vector<std::string> opened;
    std::vector<std::optional<Value>> selectionWhenOpened;
};

TEST_F(FinderSyncTest, MonitorsTheRootAndTheExternalDisksOnMountAndUnmount)
{
    auto disk = volume("Backup");
    mount(disk);

    // The disk is already mounted here, so its absence from the list comes from the setting alone.
    store({ { "shouldShowMenuOnExternalDisk", Value(false) } });
    auto principal = FinderSync::create();
    EXPECT_EQ(paths(principal->directoryURLs()), (std::vector<std::string> { "/" }));

    store({ { "shouldShowMenuOnExternalDisk", Value(true) } });
    // Storing the flag changes nothing by itself. The notification triggers the rebuild, and the
    // clock has to run for it to arrive.
    postDistributedNotification(nullptr, NSNotificationNameChangedTheScopeOfRightClickMenu_Clickora);
    clock().runUntilIdle();
    EXPECT_EQ(paths(principal->directoryURLs()), (std::vector<std::string> { "/", disk }));
    // The object's own list and the one given to the controller have to agree after each rebuild.
    EXPECT_EQ(paths(controller()->directoryURLs()), paths(principal->directoryURLs()));

    auto second = volume("Camera");
    mount(second);
    // A volume outside the volumes root (the boot volume's "/") is not added a second time, nor elsewhere.
    mount("/");
    mount(folder.path());
    clock().runUntilIdle();
    EXPECT_EQ(paths(principal->directoryURLs()), (std::vector<std::string> { "/", disk, second }));

    ASSERT_TRUE(m_system->request("unmountVolume", { { "path", Value(disk) } }).ok());
    clock().runUntilIdle();
    // The second disk moves up behind the root, as the list is rebuilt from the volumes still
    // mounted.
    EXPECT_EQ(paths(principal->directoryURLs()), (std::vector<std::string> { "/", second }));
    EXPECT_EQ(paths(controller()->directoryURLs()), (std::vector<std::string> { "/", second }));
}

TEST_F(FinderSyncTest, WithoutStoredSettingsOnlyTheRootIsMonitoredAndNothingIsLaunched)
{
    // The application is installed so that a launch would be possible; otherwise the empty launch
    // list would prove nothing.
    install(CLICKORA_BUNDLE_IDENTIFIER, "Clickora");
    mount(volume("Backup"));
    // Two forms of missing settings: no value under the key, and a string where a dictionary
    // belongs.
    for (auto stored : { std::optional<Value>(), std::optional<Value>(Value("config")) }) {
        QZUserDefaults::shared().setGroupName(CLICKORA_APP_GROUP);
        if (stored)
            QZUserDefaults::shared().setObjectForGroupKey(*stored, "config");
        else
            QZUserDefaults::shared().removeObjectForGroupKey("config");
        auto principal = FinderSync::create();
        EXPECT_EQ(paths(principal->directoryURLs()), (std::vector<std::string> { "/" }));
        // The menu itself is of no interest; building it runs the launch check a second time.
        principal->menuForMenuKind(FIMenuKind::contextualMenuForItems);
    }
    EXPECT_TRUE(launchedWith().empty());
}

TEST_F(FinderSyncTest, AReleasedInstanceHearsNothing)
{
    store({ { "shouldShowMenuOnExternalDisk", Value(true) } });
    auto principal = FinderSync::create();
    std::weak_ptr<FinderSync> released = principal;
    principal.reset();
    // Clears the shared menu's reference too, so that nothing there can own the object when the
    // weak pointer is checked.
    RightMenu::shared()->setTarget(nullptr);
    EXPECT_TRUE(released.expired());
    auto disk = volume("Backup");
    mount(disk);
    clock().runUntilIdle();
    // With the flag on, a live observer would have added the new disk, so the root alone shows
    // that none reacted.
    EXPECT_EQ(paths(controller()->directoryURLs()), (std::vector<std::string> { "/" }));
}

TEST_F(FinderSyncTest, MenuKinds)
{
    store();
    auto principal = FinderSync::create();
    auto selected = URLs { file("a.txt"), file("b.txt") };
    auto target = NSURL::fileURLWithPath(folder.path(), true);
    // `items` is whether the file actions are offered and `toolbar` what RightMenu must report; a
    // toolbar menu can be both.
    struct Case {
        const char* name;
        FIMenuKind kind;
        std::optional<URLs> selection;
        std::shared_ptr<NSURL> targeted;
        std::vector<std::string> expectedPaths;
        bool items;
        bool toolbar;
    };
    // In the row "toolbar without target" the selection is set and yet must be ignored, while the
    // sidebar row needs no target at all.
    const Case cases[] = {
        { "items", FIMenuKind::contextualMenuForItems, selected, target, paths(selected), true, false },
        { "items, no selection", FIMenuKind::contextualMenuForItems, std::nullopt, target, {}, true, false },
        { "container", FIMenuKind::contextualMenuForContainer, URLs {}, target, {}, false, false },
        { "sidebar", FIMenuKind::contextualMenuForSidebar, selected, nullptr, paths(selected), true, false },
        { "toolbar without target", FIMenuKind::toolbarItemMenu, selected, nullptr, { "iCloud" }, false, true },
        { "toolbar with selection", FIMenuKind::toolbarItemMenu, selected, target, paths(selected), true, true },
        { "toolbar, empty selection", FIMenuKind::toolbarItemMenu, URLs {}, target, { folder.path() }, false, true },
        { "toolbar, no selection", FIMenuKind::toolbarItemMenu, std::nullopt, target, { folder.path() }, false, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        controller()->setSelection(c.selection, c.targeted);
        // Has to run before the checks, since it is the call that fills the shared RightMenu they
        // read.
        auto menu = principal->menuForMenuKind(c.kind);
        auto text = menuDescriptionText(*menu);
        // Ends the test when nothing was stored, because the next line dereferences the optional.
        ASSERT_TRUE(RightMenu::shared()->selectedFileUrls());
        EXPECT_EQ(paths(*RightMenu::shared()->selectedFileUrls()), c.expectedPaths);
        EXPECT_EQ(RightMenu::shared()->isToolbarItem(), c.toolbar);
        EXPECT_EQ(RightMenu::shared()->iCloudFinderMethodIndex(), -1);
        EXPECT_EQ(RightMenu::shared()->target(), principal);
        // Comparing two booleans checks both directions: the entry must be there for items and
        // must be missing otherwise.
        EXPECT_EQ(text.find("Move file to") != std::string::npos, c.items) << text;
        EXPECT_THAT(text, ::testing::HasSubstr(": -> FinderSync tag="));
    }
    // A value that matches no case of the switch gives an empty menu, not null.
    EXPECT_EQ(principal->menuForMenuKind(static_cast<FIMenuKind>(7))->numberOfItems(), 0);
}

TEST_F(FinderSyncTest, AClickHandsTheActionAndTheSelectionToTheApplication)
{
    store();
    auto principal = FinderSync::create();
    auto selected = URLs { file("a.txt") };
    controller()->setSelection(selected, NSURL::fileURLWithPath(folder.path(), true));
    // Stores the selection the clicks below work on; without it every action would return early.
    principal->menuForMenuKind(FIMenuKind::contextualMenuForItems);

    struct Case {
        const char* action;
        long tag;
        const char* expected; // nullptr: nothing is sent
    };
    // "chooseFloder:" turns tag 10000 into type 1 and 10001 into type 2, and sends nothing for 4
    // or 10002. For "deleteCustomIcon:" the tag 7 must not show up in the link.
    const Case cases[] = {
        { "newFile:", 3, "Clickora://finderSync?type=0&index=3" },
        { "moveFileTo:", 1, "Clickora://finderSync?type=1&index=1" },
        { "copyFileTo:", 2, "Clickora://finderSync?type=2&index=2" },
        { "chooseFloder:", 10000, "Clickora://finderSync?type=1&index=10000" },
        { "chooseFloder:", 10001, "Clickora://finderSync?type=2&index=10001" },
        { "chooseFloder:", 4, nullptr },
        { "chooseFloder:", 10002, nullptr },
        { "fileIcon:", 0, "Clickora://finderSync?type=4&index=0" },
        { "deleteCustomIcon:", 7, "Clickora://finderSync?type=4&index=10002" },
        { "toolbox:", 10007, "Clickora://finderSync?type=5&index=10007" },
        { "fileInfo:", 10005, "Clickora://finderSync?type=5&index=0&subIndex=10005" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(c.tag));
        opened.clear();
        selectionWhenOpened.clear();
        // Removes what the previous row may have left, so that no row passes on an older
        // selection.
        QZUserDefaults::shared().removeObjectForGroupKey("FinderSyncSelectedUrls");
        // Goes through the selector table by name, so a missing or misspelt entry fails here.
        ASSERT_TRUE(principal->performSelector(c.action, item(c.tag)));
        if (!c.expected) {
            EXPECT_TRUE(opened.empty());
            continue;
        }
        // Must be an ASSERT: the next line reads the first entry, which exists only if one link
        // was sent.
        ASSERT_EQ(opened, (std::vector<std::string> { c.expected }));
        // The selection travels as an array of paths, even for a single file.
        EXPECT_EQ(selectionWhenOpened[0], Value(Array { Value(selected[0]->path()) }));
    }
}

TEST_F(FinderSyncTest, TheCommonFolderActionLeavesTheStoredSelectionAlone)
{
    store();
    auto principal = FinderSync::create();
    // A file is selected on purpose: the link must go out without it.
    controller()->setSelection(URLs { file("a.txt") }, NSURL::fileURLWithPath(folder.path(), true));
    principal->menuForMenuKind(FIMenuKind::contextualMenuForContainer);
    // A value planted beforehand; finding it unchanged at the end shows that the action did not
    // overwrite it.
    QZUserDefaults::shared().setObjectForGroupKey(Value(Array { Value("/earlier") }), "FinderSyncSelectedUrls");
    principal->performSelector("commonDir:", item(2));
    EXPECT_EQ(opened, (std::vector<std::string> { "Clickora://finderSync?type=3&index=2" }));
    EXPECT_FALSE(selectionWhenOpened.back()) << "sent for no selection";
    EXPECT_EQ(QZUserDefaults::shared().objectForGroupKey("FinderSyncSelectedUrls"), Value(Array { Value("/earlier") }));
}

TEST_F(FinderSyncTest, AToolbarMenuWithoutTargetTakesTheSelectionAtClickTime)
{
    store();
    auto principal = FinderSync::create();
    auto target = NSURL::fileURLWithPath(folder.path(), true);
    auto later = URLs { file("a.txt"), file("b.txt") };
    struct Case {
        const char* name;
        std::optional<URLs> selectionAtClick;
        std::shared_ptr<NSURL> targetAtClick;
        std::vector<std::string> sent;
    };
    // The last row has nothing to replace the placeholder with, so "iCloud" itself is sent.
    const Case cases[] = {
        { "selection", later, target, paths(later) },
        { "target only", URLs {}, target, { folder.path() } },
        { "neither", std::nullopt, nullptr, { "iCloud" } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither selection nor target while the menu is built: this is what makes it carry the
        // placeholder.
        controller()->setSelection(std::nullopt, nullptr);
        principal->menuForMenuKind(FIMenuKind::toolbarItemMenu);
        // Changes the Finder's state between menu and click, the moment refreshSelectedFileUrls()
        // is there for.
        controller()->setSelection(c.selectionAtClick, c.targetAtClick);
        selectionWhenOpened.clear();
        principal->performSelector("toolbox:", item(1));
        ASSERT_EQ(selectionWhenOpened.size(), 1u);
        Array expected;
        for (auto& path : c.sent)
            expected.push_back(Value(path));
        EXPECT_EQ(selectionWhenOpened[0], Value(expected));
    }

    // Only the toolbar's placeholder is replaced: an items menu keeps the selection it was built for.
    auto first = URLs { file("first.txt") };
    controller()->setSelection(first, target);
    principal->menuForMenuKind(FIMenuKind::contextualMenuForItems);
    controller()->setSelection(later, target);
    selectionWhenOpened.clear();
    principal->performSelector("toolbox:", item(1));
    // at() throws if no link was sent, where an index would read past the end.
    EXPECT_EQ(selectionWhenOpened.at(0), Value(Array { Value(first[0]->path()) }));
}

TEST_F(FinderSyncTest, TheOtherEditionInstalledEmptiesEveryMenu)
{
    store();
    install(CLICKORA_PRO_BUNDLE_IDENTIFIER, "ClickoraPro");
    auto principal = FinderSync::create();
    // A selection and a target are present, so the empty menus can only come from the installed
    // edition.
    controller()->setSelection(URLs { file("a.txt") }, NSURL::fileURLWithPath(folder.path(), true));
    for (auto kind : { FIMenuKind::contextualMenuForItems, FIMenuKind::contextualMenuForContainer,
             FIMenuKind::contextualMenuForSidebar, FIMenuKind::toolbarItemMenu })
        EXPECT_EQ(principal->menuForMenuKind(kind)->numberOfItems(), 0);
}

TEST_F(FinderSyncTest, TheICloudFolderMenuStartsTheApplicationAtTheStart)
{
    install(CLICKORA_BUNDLE_IDENTIFIER, "Clickora");
    store({ { "shouldEnableiCloudMenu", Value(true) } });
    // No menu is built here, so the single launch must come from create().
    auto principal = FinderSync::create();
    EXPECT_EQ(launchedWith(), (std::vector<std::string> { "Clickora://" }));
}

TEST_F(FinderSyncTest, TheICloudFolderMenuStartsTheApplicationForAnyMenuOnlyWhenItIsNeeded)
{
    install(CLICKORA_BUNDLE_IDENTIFIER, "Clickora");
    store({ { "shouldEnableiCloudMenu", Value(true) } });
    // Plays the running application: it registers under the identifier and counts the links
    // delivered to it.
    auto app = peer(4242);
    int delivered = 0;
    app->setEventHandler([&](const std::string& event, const Dictionary&) { delivered += event == "openURL"; });
    app->request("registerRunning", { { "bundleIdentifier", Value(CLICKORA_BUNDLE_IDENTIFIER) } });
    auto principal = FinderSync::create();
    principal->menuForMenuKind(FIMenuKind::contextualMenuForItems);
    // Gives a wrongly sent link the time to arrive before the count is checked.
    clock().runUntilIdle();
    EXPECT_EQ(delivered, 0) << "a running application is left alone";
    // Closing the connection ends the running state, so from here on only the setting and the
    // other edition can prevent a launch.
    app.reset();

    store({ { "shouldEnableiCloudMenu", Value(false) } });
    principal->menuForMenuKind(FIMenuKind::contextualMenuForItems);
    store({ { "shouldEnableiCloudMenu", Value(true) } });
    install(CLICKORA_PRO_BUNDLE_IDENTIFIER, "ClickoraPro");
    principal->menuForMenuKind(FIMenuKind::contextualMenuForContainer);
    // The launch list covers the whole test so far, so this also confirms that create() and the
    // first menu launched nothing.
    EXPECT_TRUE(launchedWith().empty()) << "switched off, or the other edition installed";

    // Removes the last obstacle. The next menu must then launch the application exactly once.
    std::filesystem::remove_all(home().path("Applications/ClickoraPro.app"));
    principal->menuForMenuKind(FIMenuKind::toolbarItemMenu);
    EXPECT_EQ(launchedWith(), (std::vector<std::string> { "Clickora://" }));
}

TEST_F(FinderSyncTest, ToolbarButton)
{
    // Made without create(), so start() does not run and the button needs neither settings nor
    // observers.
    auto principal = makeObject<FinderSync>();
    EXPECT_EQ(principal->toolbarItemName(), "Clickora");
    EXPECT_EQ(principal->toolbarItemToolTip(), "Simulate Right Click on Blank Area");
    auto image = principal->toolbarItemImage();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isTemplate());
    // Confirms that the staged plug-in is the main bundle, on which the expected name and image
    // rest.
    EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), std::string(CLICKORA_BUNDLE_IDENTIFIER) + ".Extension");
}

} // namespace
