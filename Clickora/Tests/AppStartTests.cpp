/*
 * Drives the application's start inside the test process, from the check for the other edition
 * through the first-run guide to the loaded settings and the clicks held for them. A delegate
 * keeps incoming URLs until its manager has a configuration; the gate can end that path, and the
 * guide only delays it. The settings tests enter further down, at loading or starting a manager,
 * and compare the record in both preference suites. Managers, the application object, telemetry
 * and preferences are process-wide, so the fixture clears them around each test and swaps exits,
 * opened pages and alerts for recorders.
 */
#include "AppDelegate.h"
#include "AppInfo.h"
#include "AppManager.h"
#include "AppSettings.h"
#include "Config.h"
#include "FinderToolModel.h"
#include "GuideWindowController.h"
#include "LogCapture.h"
#include "MenuModelServices.h"
#include "ModelTestEnvironment.h"
#include "NSApplication.h"
#include "NSButton.h"
#include "NSObject+Notification.h"
#include "NotificationNames.h"
#include "PlatformTestFixture.h"
#include "Presenter.h"
#include "QZTelemetry.h"
#include "QZUserDefaults.h"
#include "ScriptedPresenter.h"
#include "SelectionHandOff.h"
#include "Session.h"
#include "StringLocal.h"
#include "TestBundle.h"

#include <filesystem>
#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Answers the start gate's alert: optionally unticks its check box first, then presses a button; notes whether
// "SyncConfig" was stored while the alert showed.
class GatePresenter final : public Presenter {
public:
    // The first button is "Quit" in the gate's alert, so a presenter left as it is quits without
    // opening a page.
    NSModalResponse response { NSAlertFirstButtonReturn };
    bool untick { false };
    std::vector<AlertPresentation> alerts;
    bool syncConfigWhileShown { false };

    // The stored state is read before the box is clicked, so it shows what the gate had written
    // before any answer. Reading it afterwards could not tell a record written early from one
    // written because of the answer.
    AlertAnswer presentAlert(const AlertPresentation& alert) override
    {
        alerts.push_back(alert);
        syncConfigWhileShown = QZUserDefaults::shared().objectForGroupKey("SyncConfig").has_value();
        if (auto box = std::dynamic_pointer_cast<NSButton>(alert.accessoryView); box && untick)
            box->performClick();
        return { response, false };
    }
    PanelAnswer presentPanel(const PanelPresentation&) override
    {
        ADD_FAILURE() << "no panel expected";
        return {};
    }
    MenuAnswer presentMenu(const MenuPresentation&) override
    {
        ADD_FAILURE() << "no menu expected";
        return std::nullopt;
    }
};

// Tests that need the guide out of the way call storeGuideShown before launching; without that
// record a launch stops at the guide and loads no configuration.
class AppStartTest : public PlatformTestFixture {
protected:
    // The base fixture comes first because the preferences and the session belong to its
    // environment. Stored keys go before the shared manager is reset, so nothing from an earlier
    // test can be loaded. The exit handler counts instead of ending the process, which lets a test
    // go on after a termination.
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        auto& defaults = QZUserDefaults::shared();
        for (auto key :
            { "config", "arrOfCreateNewFile", "enableIconOfCreateNewFile", "GuidePages", "GuidePagesHasShown" })
            defaults.removeObjectForKey(key);
        for (auto key : { "config", "SyncConfig", "FinderSyncSelectedUrls" })
            defaults.removeObjectForGroupKey(key);
        NSApplication::resetSharedApplicationForTesting();
        NSApp()->setExitHandler([this] { ++terminations; });
        AppManager::resetSharedForTesting();
        QZTelemetry::resetForTesting();
        MenuModelServices::shared().openURL = [this](const std::string& url) { opened.push_back(url); };
        Presenter::setCurrent(presenter);
        setTrusted(false);
    }
    // The staged bundle has to go, or the gate would stop the start in later tests that share this
    // home. The handlers installed by SetUp capture this fixture, so they are dropped before it is
    // destroyed, and the base fixture is torn down last.
    void TearDown() override
    {
        std::filesystem::remove_all(otherEditionPath());
        AppManager::resetSharedForTesting();
        NSApplication::resetSharedApplicationForTesting();
        Presenter::setCurrent(nullptr);
        MenuModelServices::shared().reset();
        QZTelemetry::resetForTesting();
        setTrusted(false);
        PlatformTestFixture::TearDown();
    }

    static std::string otherEditionPath() { return ModelTestEnvironment::home() + "/Applications/ClickoraPro.app"; }
    // The gate's tests need no real program here: a bundle with this identifier in the home's
    // Applications folder is enough for canStart to refuse.
    void installOtherEdition()
    {
        TestBundle(otherEditionPath())
            .setInfo({ { "CFBundleIdentifier", Value(kClickoraProBundleIdentifier) },
                { "CFBundleName", Value("ClickoraPro") } });
    }
    // An ASSERT inside a helper returns from the helper only. A refused request is therefore
    // recorded as a failure, but the calling test still runs on with the old permission.
    static void setTrusted(bool trusted)
    {
        ASSERT_TRUE(
            Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(trusted) } })
                .ok());
    }
    // The record carries the running application's own version, which is never below the version
    // the guide asks for, so needsGuide answers false.
    static void storeGuideShown()
    {
        QZUserDefaults::shared().setObjectForKey(
            Value(Dictionary { { "hasShown", Value(true) }, { "version", Value(kAPP_Version()) } }), "GuidePages");
    }
    // Yields nothing both for an absent value and for one that is not a dictionary. The result is
    // a copy, so later saves do not change what a test already holds.
    static std::optional<Dictionary> stored(bool group)
    {
        auto& defaults = QZUserDefaults::shared();
        auto value = group ? defaults.objectForGroupKey("config") : defaults.objectForKey("config");
        if (!value || !value->dictionary())
            return std::nullopt;
        return *value->dictionary();
    }
    // The Finder tool at position 0 of the default toolbox runs for "index=0".
    void recordFinderTools(AppManager& manager)
    {
        // Replaces the manager's executor, so it must be set on the same manager that will handle
        // the URLs, and before they are handled. Only the first path is noted; without paths the
        // entry ends in a space, as in "Paste ".
        manager.executors().finderTool = [this](const FinderToolModel& model, const std::vector<std::string>& urls) {
            handled.push_back(rawValue(model.finderToolType()) + " " + (urls.empty() ? "" : urls.front()));
        };
    }
    // A click's URL; with a path, the click's selection is stored under the URL's token.
    static std::shared_ptr<NSURL> handOff(const std::string& query, const std::string& path = "")
    {
        // With a path the result looks like "type=5&index=1&selection=<token>"; without one the
        // query stands alone and the click carries no selection. A failed store leaves the token
        // empty instead of failing the test here.
        std::string token;
        if (!path.empty())
            token = "&selection=" + SelectionHandOff::store({ path }).value_or("");
        return NSURL::URLWithString("Clickora://finderSync?" + query + token);
    }
    // Launching is called directly, so a test decides which URLs reach the delegate before it and
    // which after.
    void launch(const std::shared_ptr<AppDelegate>& delegate)
    {
        NSApp()->setDelegate(delegate);
        delegate->applicationDidFinishLaunching(nullptr);
    }

    std::shared_ptr<ScriptedPresenter> presenter = std::make_shared<ScriptedPresenter>();
    // Grows by one for each call of the exit handler; tests that run several cases set it back to
    // zero themselves.
    int terminations { 0 };
    std::vector<std::string> opened;
    std::vector<std::string> handled;
};

// The guide is skipped only when hasShown is a true boolean and version is a string at or above
// the target. The target is 2.4.2, or the application's own version when that is lower.
TEST_F(AppStartTest, GuideDecision)
{
    struct Case {
        const char* appVersion;
        std::optional<Value> guidePages;
        bool expected;
    };
    auto record = [](Value hasShown, Value version) {
        return Value(Dictionary { { "hasShown", hasShown }, { "version", version } });
    };
    // Versions compare number by number: for application 1.10 a record at 1.9 is too old because 9
    // is below 10, though as text it would sort higher. Application 2.4.10 with a record at 2.4.9
    // needs no guide, since the target stays 2.4.2. The number 1 does not count as true, nor the
    // number 2.5 as a version.
    const Case cases[] = {
        { "2.5", std::nullopt, true },
        { "2.5", Value("shown"), true },
        { "2.5", Value(Array { Value(true) }), true },
        { "2.5", record(true, "2.4.1"), true },
        { "2.5", record(true, "2.4.2"), false },
        { "2.5", record(true, "2.9"), false },
        { "2.5", record(false, "2.4.2"), true },
        { "2.5", record(Value(1), "2.4.2"), true },
        { "2.5", record(true, ""), true },
        { "2.5", record(true, Value(2.5)), true },
        { "2.5", Value(Dictionary { { "hasShown", Value(true) } }), true },
        // Before the target version the application's own version is the target.
        { "2.3", record(true, "2.3"), false },
        { "2.3", record(true, "2.2"), true },
        { "1.10", record(true, "1.9"), true },
        { "1.9", record(true, "1.10"), false },
        { "2.4.10", record(true, "2.4.9"), false },
    };
    // One manager serves all the cases, which works only because needsGuide reads the preferences
    // on each call and keeps no earlier answer.
    AppManager manager;
    for (auto& test : cases) {
        SCOPED_TRACE(std::string(test.appVersion) + " " + (test.guidePages ? test.guidePages->description() : "-"));
        if (test.guidePages)
            QZUserDefaults::shared().setObjectForKey(*test.guidePages, "GuidePages");
        else
            QZUserDefaults::shared().removeObjectForKey("GuidePages");
        EXPECT_EQ(manager.needsGuide(test.appVersion), test.expected);
    }
}

// The older flag outranks an existing record: hasShown false at 1.0 would ask for the guide, yet
// the flag turns it into true at 2.4.2.
TEST_F(AppStartTest, OlderGuideFlagBecomesARecordAtTheTargetVersion)
{
    auto& defaults = QZUserDefaults::shared();
    defaults.setBoolForKey(true, "GuidePagesHasShown");
    defaults.setObjectForKey(
        Value(Dictionary { { "hasShown", Value(false) }, { "version", Value("1.0") } }), "GuidePages");
    AppManager manager;
    EXPECT_FALSE(manager.needsGuide("9.0"));
    // The flag is removed once converted, so the repeated question below is answered from the new
    // record alone.
    EXPECT_FALSE(defaults.objectForKey("GuidePagesHasShown"));
    EXPECT_EQ(defaults.objectForKey("GuidePages"),
        Value(Dictionary { { "hasShown", Value(true) }, { "version", Value("2.4.2") } }));
    EXPECT_FALSE(manager.needsGuide("9.0"));

    // A false older flag is left alone.
    defaults.setBoolForKey(false, "GuidePagesHasShown");
    // With the record gone and the flag false, nothing says the guide was shown. The flag must
    // also still be stored afterwards, as only a true one is converted.
    defaults.removeObjectForKey("GuidePages");
    EXPECT_TRUE(manager.needsGuide("2.5"));
    EXPECT_TRUE(defaults.objectForKey("GuidePagesHasShown"));
}

// A second request while the guide is open keeps the same window controller but replaces the
// completion. Finishing therefore gives 10; running the first completion would give 1, and running
// both 11.
TEST_F(AppStartTest, FinishingTheGuideRecordsItAndRunsTheCompletion)
{
    auto manager = makeObject<AppManager>();
    int completions = 0;
    manager->showGuide([&] { ++completions; });
    ASSERT_NE(manager->guideWc(), nullptr);
    auto guide = manager->guideWc();
    manager->showGuide([&] { completions += 10; });
    EXPECT_EQ(manager->guideWc(), guide);
    EXPECT_TRUE(NSApp()->isActive());

    // Finishing lets go of the window controller and writes the record, while the completion
    // handler stays set on the manager.
    manager->guideDidFinish();
    EXPECT_EQ(manager->guideWc(), nullptr);
    EXPECT_EQ(completions, 10);
    EXPECT_TRUE(manager->guideCompletionHandler());
    EXPECT_EQ(QZUserDefaults::shared().objectForKey("GuidePages"),
        Value(Dictionary { { "hasShown", Value(true) }, { "version", Value(kAPP_Version()) } }));
    EXPECT_FALSE(manager->needsGuide());
}

// Whatever button is pressed, canStart answers false and the application ends once. The button
// decides only whether the help page opens, and the check box whether the copied settings stay in
// the group suite.
TEST_F(AppStartTest, TheOtherEditionStopsTheStart)
{
    installOtherEdition();
    Config master;
    // A value that differs from the defaults makes the copied record recognisable as this one and
    // not as a fresh configuration.
    master.setShouldAutoOpenNewFile(true);
    QZUserDefaults::shared().setObjectForKey(Value(master.toJson()), "config");

    struct Case {
        NSModalResponse response;
        bool untick;
        bool syncConfigAfter;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        { NSAlertFirstButtonReturn, false, true, {} },
        { NSAlertSecondButtonReturn, true, false, { kUninstallHelpURL } },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.response);
        auto gate = std::make_shared<GatePresenter>();
        gate->response = test.response;
        gate->untick = test.untick;
        Presenter::setCurrent(gate);
        // Each case starts without a copy, since the first case leaves one behind that would make
        // the second look as if it had been written early.
        QZUserDefaults::shared().removeObjectForGroupKey("SyncConfig");
        opened.clear();
        terminations = 0;

        auto manager = makeObject<AppManager>();
        EXPECT_FALSE(manager->canStart());
        ASSERT_EQ(gate->alerts.size(), 1u);
        auto& alert = gate->alerts[0];
        EXPECT_EQ(alert.messageText, "Kind tips");
        EXPECT_EQ(alert.informativeText, String::local("Uninstall Clickora tips"));
        // If the lookup handed back its own key, the comparison above would still hold; this one
        // requires a real translation.
        EXPECT_NE(alert.informativeText, "Uninstall Clickora tips");
        EXPECT_THAT(alert.buttons, ElementsAre("Quit", "View uninstall method"));
        auto box = std::dynamic_pointer_cast<NSButton>(alert.accessoryView);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->title(), "Sync Configuration");
        // True in the unticked case as well: the copy is written before the alert shows, and
        // unticking takes it away afterwards.
        EXPECT_TRUE(gate->syncConfigWhileShown);

        auto sync = QZUserDefaults::shared().objectForGroupKey("SyncConfig");
        EXPECT_EQ(sync.has_value(), test.syncConfigAfter);
        if (sync) {
            EXPECT_EQ(*sync, Value(master.toJson()));
        }
        EXPECT_EQ(opened, test.opened);
        EXPECT_EQ(terminations, 1);
        // The gate copies the stored record without loading it, so a refused manager has no
        // configuration.
        EXPECT_EQ(manager->config(), nullptr);
    }
}

// The click arrives before launching, so a start that slipped past the gate would have something
// to handle. Telemetry is the exception: it runs even though the start is refused.
TEST_F(AppStartTest, GateStopsTheLaunchBeforeAnythingElseOfTheStart)
{
    installOtherEdition();
    auto gate = std::make_shared<GatePresenter>();
    Presenter::setCurrent(gate);
    auto delegate = makeObject<AppDelegate>();
    delegate->applicationOpenURLs(*NSApp(), { handOff("type=5&index=0") });
    launch(delegate);
    EXPECT_EQ(gate->alerts.size(), 1u);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(AppManager::shared()->config(), nullptr);
    EXPECT_EQ(AppManager::shared()->guideWc(), nullptr);
    EXPECT_FALSE(stored(false));
    EXPECT_TRUE(QZTelemetry::isStarted());
}

// The presenter is the fixture's own, and its empty list shows that the gate passed without
// asking.
TEST_F(AppStartTest, WithoutTheOtherEditionThereIsNoAlert)
{
    EXPECT_TRUE(makeObject<AppManager>()->canStart());
    EXPECT_THAT(presenter->alerts(), IsEmpty());
}

// Three clicks arrive in two deliveries, and the second must add to the first instead of replacing
// it. They are handled in order of arrival, each with the selection stored under its own token.
TEST_F(AppStartTest, LaunchByAHandOffHandlesEveryHeldClickAfterTheStart)
{
    storeGuideShown();
    auto delegate = makeObject<AppDelegate>();
    // The recorder goes on the shared manager before the launch, because the held clicks are
    // handled during the launch itself.
    recordFinderTools(*AppManager::shared());
    delegate->applicationOpenURLs(*NSApp(), { handOff("type=5&index=1", "/tmp/a.txt") });
    // The platform delivers what arrives before launching finished as one batch.
    delegate->applicationOpenURLs(
        *NSApp(), { handOff("type=5&index=3", "/tmp/b.txt"), handOff("type=5&index=10007", "/tmp/c.txt") });
    EXPECT_THAT(handled, IsEmpty());
    ASSERT_TRUE(delegate->openUrls());
    EXPECT_EQ(delegate->openUrls()->size(), 3u);

    launch(delegate);
    ASSERT_NE(AppManager::shared()->config(), nullptr);
    auto& tools = AppManager::shared()->config()->toolboxList();
    // Positions 1 and 3 are read below, so at least four tools are needed. The third click's
    // index, 10007, is no position in this list and runs "Paste".
    ASSERT_GT(tools.size(), 3u);
    auto second = std::dynamic_pointer_cast<FinderToolModel>(tools[1]);
    auto fourth = std::dynamic_pointer_cast<FinderToolModel>(tools[3]);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(fourth, nullptr);
    EXPECT_THAT(handled,
        ElementsAre(rawValue(second->finderToolType()) + " /tmp/a.txt",
            rawValue(fourth->finderToolType()) + " /tmp/b.txt", "Paste /tmp/c.txt"));
    // Selections stay in the group suite for a while after use; moving the manual clock by the
    // full delay lets their removal run.
    clock().advance(SelectionHandOff::kRemovalDelay);
    EXPECT_FALSE(QZUserDefaults::shared().objectForGroupKey("FinderSyncSelectedUrls"));
    EXPECT_TRUE(stored(false));
    EXPECT_TRUE(stored(true));
    EXPECT_TRUE(QZTelemetry::isStarted());

    // Once started, URLs go straight through.
    delegate->applicationOpenURLs(*NSApp(), { handOff("type=5&index=10007") });
    // This click has no token, so the tool runs with no path, and nothing is left waiting in the
    // delegate.
    EXPECT_EQ(handled.back(), "Paste ");
    EXPECT_FALSE(delegate->openUrls());
}

// No guide record is stored, so the launch opens the guide and the configuration stays null.
// Clicks from before the launch and from during the guide end up in one queue, emptied in order
// when the guide finishes.
TEST_F(AppStartTest, URLsDuringTheGuideAreHandledWhenItFinishes)
{
    auto delegate = makeObject<AppDelegate>();
    recordFinderTools(*AppManager::shared());
    delegate->applicationOpenURLs(*NSApp(), { handOff("type=5&index=10007") });
    launch(delegate);
    auto manager = AppManager::shared();
    ASSERT_NE(manager->guideWc(), nullptr);
    EXPECT_EQ(manager->config(), nullptr);

    delegate->applicationOpenURLs(*NSApp(), { handOff("type=5&index=10007", "/tmp/b.txt") });
    delegate->applicationOpenURLs(*NSApp(), { handOff("type=5&index=10007", "/tmp/c.txt") });
    EXPECT_THAT(handled, IsEmpty());
    manager->guideDidFinish();
    ASSERT_NE(manager->config(), nullptr);
    EXPECT_THAT(handled, ElementsAre("Paste ", "Paste /tmp/b.txt", "Paste /tmp/c.txt"));
}

// Advancing the clock by a second and draining the queue shows that a start without URLs schedules
// no exit of its own.
TEST_F(AppStartTest, LaunchWithoutURLsActivatesTheApplication)
{
    storeGuideShown();
    auto delegate = makeObject<AppDelegate>();
    launch(delegate);
    EXPECT_NE(AppManager::shared()->config(), nullptr);
    EXPECT_TRUE(NSApp()->isActive());
    clock().advance(1.0);
    clock().runUntilIdle();
    EXPECT_EQ(terminations, 0);
}

// The queue is drained once before posting, so the single termination can come only from the
// notification, which needs the second drain to be delivered.
TEST_F(AppStartTest, QuitNotificationEndsTheApplication)
{
    storeGuideShown();
    auto delegate = makeObject<AppDelegate>();
    launch(delegate);
    clock().runUntilIdle();
    EXPECT_EQ(terminations, 0);
    postDistributedNotification(nullptr, NSNotificationNameQuitClickora_Clickora);
    clock().runUntilIdle();
    EXPECT_EQ(terminations, 1);
}

// The second start must add no line. Comparing the one line in full means that it holds the
// service names and nothing of the argument.
TEST_F(AppStartTest, ReportingClientKeepsItsSecretOutOfTheLog)
{
    LogCapture log;
    QZTelemetry::start("5D0C6E7A-1B2C-4D3E-8F90-A1B2C3D4E5F6");
    QZTelemetry::start("5D0C6E7A-1B2C-4D3E-8F90-A1B2C3D4E5F6");
    EXPECT_TRUE(QZTelemetry::isStarted());
    EXPECT_THAT(QZTelemetry::services(), ElementsAre("Analytics", "Crashes"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "✅ 统计服务已启动: Analytics, Crashes");
}

// MARK: The settings record's life cycle

TEST_F(AppStartTest, LoadingTheRecord)
{
    // The two flags tell where a configuration came from: autoOpen is true only if the stored
    // record was read, and externalDisk depends on whether any dictionary was stored.
    struct Case {
        const char* name;
        std::optional<Value> stored;
        bool externalDisk;
        bool autoOpen;
    };
    Config custom;
    custom.setShouldAutoOpenNewFile(true);
    auto withoutExternal = custom.toJson();
    withoutExternal.erase("shouldShowMenuOnExternalDisk");
    auto externalOff = custom.toJson();
    externalOff["shouldShowMenuOnExternalDisk"] = Value(false);
    // A stored dictionary without the external-disk key turns that option on, even an empty one,
    // while a start with nothing stored leaves it off. An array counts as nothing stored. An
    // explicit false is kept.
    const Case cases[] = {
        { "nothing stored", std::nullopt, false, false },
        { "no external-disk key", Value(withoutExternal), true, true },
        { "external disk off", Value(externalOff), false, true },
        { "empty dictionary", Value(Dictionary {}), true, false },
        { "not a dictionary", Value(Array { Value(1) }), false, false },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        if (test.stored)
            QZUserDefaults::shared().setObjectForKey(*test.stored, "config");
        else
            QZUserDefaults::shared().removeObjectForKey("config");
        // Clearing the group copy makes sure that the one found below was written by this load.
        QZUserDefaults::shared().removeObjectForGroupKey("config");
        auto manager = makeObject<AppManager>();
        manager->loadConifg();
        ASSERT_NE(manager->config(), nullptr);
        EXPECT_EQ(manager->config()->shouldShowMenuOnExternalDisk(), test.externalDisk);
        EXPECT_EQ(manager->config()->shouldAutoOpenNewFile(), test.autoOpen);
        // Loading also saves, so both suites hold the complete record, including the values that
        // the stored one lacked.
        auto expected = manager->config()->toJson();
        EXPECT_EQ(stored(false), expected);
        EXPECT_EQ(stored(true), expected);
    }
}

// With no "config" stored, the older icon key supplies the setting, and the load writes it to
// "config" at once.
TEST_F(AppStartTest, OlderSettingsAreMigratedOnce)
{
    auto& defaults = QZUserDefaults::shared();
    defaults.setObjectForKey(Value(Array {}), "arrOfCreateNewFile");
    defaults.setBoolForKey(false, "enableIconOfCreateNewFile");
    auto first = makeObject<AppManager>();
    first->loadConifg();
    EXPECT_FALSE(first->config()->shouldShowMenuIconOfNewFile());
    ASSERT_TRUE(stored(false));
    EXPECT_EQ(stored(false)->at("shouldShowMenuIconOfNewFile"), Value(false));

    // The next start reads "config", whatever the older keys say now.
    defaults.setBoolForKey(true, "enableIconOfCreateNewFile");
    // A new manager stands for the next start. The older key now says true, so a false result can
    // come only from "config".
    auto second = makeObject<AppManager>();
    second->loadConifg();
    EXPECT_FALSE(second->config()->shouldShowMenuIconOfNewFile());
}

// Without accessibility the stored iCloud-folder menu choices stay as they are, also through later saves; the
// tap waits for the trust.
TEST_F(AppStartTest, UntrustedProcessKeepsTheiCloudMenuChoices)
{
    // All the switches are on in the stored record, so any that loading turned off for lack of
    // permission would show as a change.
    Config enabled;
    enabled.setShouldEnableiCloudMenu(true);
    enabled.setShouldEnableiCloudMenuMethodFirst(true);
    enabled.setShouldEnableiCloudMenuMethodSecond(true);
    enabled.setShouldEnableiCloudMenuMethodThird(true);
    QZUserDefaults::shared().setObjectForKey(Value(enabled.toJson()), "config");

    auto manager = makeObject<AppManager>();
    manager->start(std::nullopt);
    auto& config = *manager->config();
    EXPECT_TRUE(config.shouldEnableiCloudMenu());
    EXPECT_TRUE(config.shouldEnableiCloudMenuMethodThird());
    EXPECT_FALSE(manager->mouseEventTap());
    // This unrelated assignment saves the whole record, which would also write out a menu choice
    // that had been dropped in memory.
    config.setShouldAutoOpenNewFile(true);
    for (bool group : { false, true }) {
        EXPECT_EQ(stored(group)->at("shouldEnableiCloudMenu"), Value(true));
        EXPECT_EQ(stored(group)->at("shouldEnableiCloudMenuMethodFirst"), Value(true));
    }

    // Trusted, the same switch installs the tap.
    setTrusted(true);
    // The value is already true; assigning it again is still acted on, and that is how the tap
    // gets installed once permission is there.
    config.setShouldEnableiCloudMenu(true);
    EXPECT_TRUE(manager->mouseEventTap());
    config.setShouldEnableiCloudMenu(false);
    EXPECT_FALSE(manager->mouseEventTap());
}

// Each block opens its own capture after the configuration has loaded, so the lines of loading and
// of the earlier blocks are not counted.
TEST_F(AppStartTest, EveryAssignmentIsLoggedAndSavedToBothSuites)
{
    auto manager = makeObject<AppManager>();
    manager->loadConifg();
    auto& config = *manager->config();
    {
        LogCapture log;
        // Assigns the value it already has: the log reads "true -> true" and a save follows, so
        // equal values are not filtered out.
        config.setShouldShowStatusBarIcon(config.shouldShowStatusBarIcon());
        EXPECT_THAT(log.lines(),
            ElementsAre("配置信息发生变化：shouldShowStatusBarIcon from true -> true", "保存最新配置信息到本地"));
    }
    {
        LogCapture log;
        config.setShouldMergeFinderMenuItems(true);
        EXPECT_THAT(log.lines(),
            ElementsAre("配置信息发生变化：shouldMergeFinderMenuItems from false -> true", "保存最新配置信息到本地"));
        EXPECT_EQ(stored(false)->at("shouldMergeFinderMenuItems"), Value(true));
        EXPECT_EQ(stored(true)->at("shouldMergeFinderMenuItems"), Value(true));
    }
    {
        // A change inside one list entry is saved only when asked.
        LogCapture log;
        // The list itself is not assigned, so no setter of the configuration runs and the stored
        // name stays empty until saveConfigToLocal is called.
        config.sendFileToDirList().front()->setName("Inbox");
        EXPECT_THAT(log.lines(), IsEmpty());
        EXPECT_EQ(stored(true)->at("sendFileToDirList").array()->front().find("name")->description(), "");
        manager->saveConfigToLocal();
        EXPECT_THAT(log.lines(), ElementsAre("保存最新配置信息到本地"));
        // The chain reads from a temporary copy that lives until the end of this statement;
        // keeping a reference to a part of it for later would leave it dangling.
        EXPECT_EQ(*stored(true)->at("sendFileToDirList").array()->front().find("name"), Value("Inbox"));
    }
}

} // namespace
