/*
 * Exercises the permission manager with its window, rows and alerts against an in-process session
 * that plays the system. Tests grant or withdraw permissions by session requests, step the clock
 * one second at a time and then look at the window, the alerts and the settings addresses that
 * were opened. The manager is one shared object, so the fixture restores its state before and
 * after each test. Watching comes in two forms: at an interval, where the window appears after
 * three failed checks, and continuous, where it appears at the first tick.
 */
#include "CFMachPort.h"
#include "CGEvent.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSTextField.h"
#include "NSTimer.h"
#include "NSTitlebarButton.h"
#include "NSWindow.h"
#include "PropertyList.h"
#include "QZPermissionBoxView.h"
#include "QZPermissionItem.h"
#include "QZPermissionManager.h"
#include "QZPermissionViewController.h"
#include "QZPermissionWindowController.h"
#include "ScriptedPresenter.h"
#include "Session.h"
#include "SessionTestFixture.h"
#include "TestBundle.h"
#include "UIDriver.h"
#include "WindowRenderer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Type = QZPermissionAuthType;

class Permissions : public SessionTestFixture {
protected:
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        // The exit handler counts instead of ending the test process. It is set after the reset,
        // which replaces the application object.
        NSApplication::sharedApplication()->setExitHandler([this] { ++m_exits; });
        m_presenter = std::make_shared<ScriptedPresenter>();
        Presenter::setCurrent(m_presenter);
        resetManager();
    }

    // The manager is reset while session and presenter still exist; the simulated applications are
    // let go before the session ends.
    void TearDown() override
    {
        resetManager();
        Presenter::setCurrent(nullptr);
        m_peers.clear();
        SessionTestFixture::TearDown();
    }

    // Puts back the manager's timer, window, counters, list, link and handlers, as it outlives the
    // single test.
    static void resetManager()
    {
        auto manager = QZPermissionManager::shared();
        // The timer is invalidated before the pointer is dropped, because a scheduled timer is
        // also held by the run loop and would go on firing.
        if (manager->monitorTimer())
            manager->monitorTimer()->invalidate();
        manager->setMonitorTimer(nullptr);
        // The close handler is cleared first, so that giving up the window cannot call back into a
        // manager that is half reset.
        if (auto controller = manager->permissionWC())
            controller->setCloseHandler(nullptr);
        manager->setPermissionWC(nullptr);
        manager->setAuthTypes({});
        manager->setSecond(0);
        manager->setRetryCount(0);
        manager->setSkipped(false);
        manager->setSkipHandler(nullptr);
        manager->setQuitHandler(nullptr);
        manager->setAllAuthPassedHandler(nullptr);
        manager->setTutorialLink(std::nullopt);
    }

    // A fatal failure in here leaves just this helper; the calling test continues.
    static void grant(const char* kind, bool granted = true)
    {
        ASSERT_TRUE(Session::request("setPermission", { { "kind", Value(kind) }, { "granted", Value(granted) } }).ok());
    }

    // Takes a path relative to the throwaway home and creates the folders above it.
    void touch(const std::string& relative)
    {
        auto path = home().path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "x";
    }

    // Another running application with one window of the name; its executable is `executable`.
    std::shared_ptr<InProcessConnection> otherApplication(
        pid_t pid, const std::string& executable, const std::string& windowName, Dictionary bounds = {})
    {
        // The process id is part of the bundle's name and identifier, so applications with the
        // same executable stay distinct.
        auto bundle = home().path("Applications/" + executable + std::to_string(pid) + ".app");
        std::filesystem::create_directories(bundle + "/Contents/MacOS");
        std::ofstream(bundle + "/Contents/MacOS/" + executable) << "";
        // The Info.plist names the executable, tying the bundle to the file written just above.
        auto bytes = *PropertyList::encode(Value(Dictionary { { "CFBundleExecutable", Value(executable) },
                                               { "CFBundleIdentifier", Value("com.example." + std::to_string(pid)) } }),
            PropertyList::Format::XML);
        std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        auto connection = peer(pid);
        // This request makes the process a running application. A peer that merely creates a
        // window, as in the screen recording test, does not count as one.
        connection->request("registerRunning",
            { { "bundleIdentifier", Value("com.example." + std::to_string(pid)) }, { "bundlePath", Value(bundle) } });
        Dictionary window { { "name", Value(windowName) } };
        // Bounds are left out of the request when none were given.
        if (!bounds.empty())
            window["bounds"] = Value(bounds);
        connection->request("windowCreate", window);
        // The fixture keeps the connection, so callers may ignore the returned one.
        m_peers.push_back(connection);
        return connection;
    }

    // Lists the addresses opened so far, oldest first. The list grows through a test, which is why
    // some checks look at the last entry or the size.
    static std::vector<std::string> settingsURLs()
    {
        std::vector<std::string> result;
        auto answer = Session::request("settingsURLs");
        if (answer.value.array()) {
            for (auto& url : *answer.value.array())
                result.push_back(*url.string());
        }
        return result;
    }

    static std::vector<QZPermissionModelRef> models(std::initializer_list<Type> types)
    {
        std::vector<QZPermissionModelRef> result;
        for (auto type : types)
            result.push_back(std::make_shared<QZPermissionModel>(type, ""));
        return result;
    }

    // Null once the manager has let its window controller go. A window that is merely hidden is
    // still returned, so tests check visibility separately.
    static std::shared_ptr<NSWindow> openWindow()
    {
        auto controller = QZPermissionManager::shared()->permissionWC();
        return controller ? controller->window() : nullptr;
    }

    // Picks the permission rows out of the box's subviews and skips other views, keeping the order
    // in which they were added.
    static std::vector<std::shared_ptr<QZPermissionItem>> rows(QZPermissionViewController& controller)
    {
        std::vector<std::shared_ptr<QZPermissionItem>> result;
        for (auto& view : controller.box()->contentView()->subviews()) {
            if (auto item = std::dynamic_pointer_cast<QZPermissionItem>(view))
                result.push_back(item);
        }
        return result;
    }

    // Advances in steps of one second rather than in one jump, so the watching timer gets its turn
    // at each second.
    void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i)
            clock().advance(1.0);
    }

    std::shared_ptr<ScriptedPresenter> m_presenter;
    std::vector<std::shared_ptr<InProcessConnection>> m_peers;
    int m_exits { 0 };
};

TEST_F(Permissions, AuthTypeRawValues)
{
    EXPECT_EQ(fromRaw<Type>(0), Type::none);
    EXPECT_EQ(fromRaw<Type>(3), Type::screenCapture);
    // The numbers 0 to 3 are the valid range; 4 and -1 lie just outside it.
    EXPECT_EQ(fromRaw<Type>(4), std::nullopt);
    EXPECT_EQ(fromRaw<Type>(-1), std::nullopt);
    EXPECT_EQ(rawValue(Type::fullDiskAccess), 2);
}

TEST_F(Permissions, GrantedOrNoneAnswersAtOnceWithoutInterface)
{
    auto manager = QZPermissionManager::shared();
    EXPECT_TRUE(manager->checkPermission(Type::none));
    // An empty list and a list of just `none` pass, since nothing in them is missing.
    EXPECT_TRUE(manager->checkPermissionAuth({}));
    EXPECT_TRUE(manager->checkPermissionAuth({ Type::none }));
    EXPECT_TRUE(manager->allAuthPassed());
    grant("accessibility");
    EXPECT_TRUE(manager->checkPermission(Type::accessibility));
    EXPECT_TRUE(manager->checkPermissionAuth({ Type::none, Type::accessibility }));
    // One missing permission fails the whole list, and this form of the check raises no alert, as
    // the next lines confirm.
    EXPECT_FALSE(manager->checkPermissionAuth({ Type::accessibility, Type::fullDiskAccess }));
    EXPECT_TRUE(m_presenter->alerts().empty());
    EXPECT_TRUE(settingsURLs().empty());
}

TEST_F(Permissions, MissingPermissionAsksAndAnswersFalseWhateverTheAnswer)
{
    auto manager = QZPermissionManager::shared();
    // A window under the pointer of another process receives the posted mouse-up.
    std::vector<std::int64_t> received;
    // The window spans 1440 by 900 from the origin, so the pointer lies over it and a posted mouse
    // event has a receiver.
    auto other = otherApplication(5100, "Other", "Doc",
        { { "X", Value(0.0) }, { "Y", Value(0.0) }, { "Width", Value(1440.0) }, { "Height", Value(900.0) } });
    // Records the type number of the input events that reach the other application, or -1 if the
    // type is not a number.
    other->setEventHandler([&](const std::string& event, const Dictionary& payload) {
        if (event == "event")
            received.push_back(payload.at("event").find("type")->toInt64().value_or(-1));
    });

    // The answer has to be scripted before the check, because the alert is shown and answered
    // inside that call.
    m_presenter->answerAlertWithButton("Cancel");
    EXPECT_FALSE(manager->checkPermission(Type::accessibility));
    ASSERT_EQ(m_presenter->alerts().size(), 1u);
    auto& alert = m_presenter->alerts().front();
    EXPECT_EQ(alert.messageText, "Kind tips");
    EXPECT_EQ(alert.buttons, (std::vector<std::string> { "To Authorize", "Cancel" }));
    EXPECT_EQ(alert.style, NSAlertStyle::warning);
    // The message is a template; a leftover placeholder would mean that a name was not filled in.
    EXPECT_EQ(alert.informativeText.find("%@"), std::string::npos) << alert.informativeText;
    // Running until idle first gives delayed work its chance, so the two empty lists really mean
    // that cancelling does nothing.
    clock().runUntilIdle();
    EXPECT_TRUE(settingsURLs().empty());
    EXPECT_TRUE(received.empty());

    m_presenter->answerAlertWithButton("To Authorize");
    // Still false: agreeing opens the settings pane, but the permission itself has not been
    // granted yet.
    EXPECT_FALSE(manager->checkPermission(Type::accessibility));
    clock().runUntilIdle();
    EXPECT_EQ(settingsURLs(),
        (std::vector<std::string> { "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility" }));
    // Exactly one mouse-up, and it belongs to the second call, as the cancelled one sent nothing.
    EXPECT_EQ(received, (std::vector<std::int64_t> { kCGEventLeftMouseUp }));

    struct Case {
        Type type;
        const char* query;
    };
    // Each type opens its own pane. The addresses add up over the test, so the newest is compared.
    for (auto c :
        { Case { Type::fullDiskAccess, "Privacy_AllFiles" }, Case { Type::screenCapture, "Privacy_ScreenCapture" } }) {
        m_presenter->answerAlertWithButton("To Authorize");
        EXPECT_FALSE(manager->checkPermission(c.type));
        EXPECT_EQ(
            settingsURLs().back(), std::string("x-apple.systempreferences:com.apple.preference.security?") + c.query);
    }
}

TEST_F(Permissions, FullDiskAccessProbeOpensGuardedFiles)
{
    auto manager = QZPermissionManager::shared();
    EXPECT_FALSE(manager->getFullDiskAccessIsEnabled()) << "nothing to open";
    // The file now exists, so the failure that follows comes from the missing permission and not
    // from a missing file.
    touch("System Library/Preferences/com.apple.TimeMachine.plist");
    EXPECT_FALSE(manager->getFullDiskAccessIsEnabled()) << "the file is guarded without the permission";
    grant("fullDiskAccess");
    EXPECT_TRUE(manager->getFullDiskAccessIsEnabled()) << "the Time Machine preferences alone are enough";
    // Removed so that the cases below depend on their own file alone.
    std::filesystem::remove_all(home().path("System Library"));
    EXPECT_FALSE(manager->getFullDiskAccessIsEnabled());

    // Each file is tried by itself and deleted again, which shows that one readable file out of
    // the set is enough.
    for (auto* file : { "Library/Safari/CloudTabs.db", "Library/Safari/Bookmarks.plist",
             "System Library/Application Support/com.apple.TCC/TCC.db" }) {
        SCOPED_TRACE(file);
        touch(file);
        EXPECT_TRUE(manager->getFullDiskAccessIsEnabled());
        std::filesystem::remove(home().path(file));
    }

    // In the sandbox the home folder comes from the user record; the platform's Library folder stays.
    ScopedEnvironment sandbox("APP_SANDBOX_CONTAINER_ID", "");
    // With the sandbox variable present, the probe must still find this file in the throwaway
    // home.
    touch("Library/Safari/Bookmarks.plist");
    EXPECT_TRUE(manager->getFullDiskAccessIsEnabled());
}

TEST_F(Permissions, ScreenRecordingProbeNeedsANamedWindowOfAnotherApplication)
{
    auto manager = QZPermissionManager::shared();
    EXPECT_FALSE(manager->getScreenCaptureIsEnabled()) << "no windows";
    // A window of this very process, which must not count as proof.
    Session::request("windowCreate", { { "name", Value("Own") } });
    otherApplication(6001, "Dock", "Dock");
    otherApplication(6002, "Finder", "");
    // Granted before the check, so the refusal comes from the choice of windows and not from
    // hidden names.
    grant("screenRecording");
    EXPECT_FALSE(manager->getScreenCaptureIsEnabled()) << "own, Dock and unnamed windows do not count";

    // Has a name and a foreign owner but was not registered as running, which is the one condition
    // it misses.
    peer(6003)->request("windowCreate", { { "name", Value("Not an application") } });
    EXPECT_FALSE(manager->getScreenCaptureIsEnabled()) << "the owner must be a running application";

    otherApplication(6004, "Editor", "Notes");
    EXPECT_TRUE(manager->getScreenCaptureIsEnabled());
    grant("screenRecording", false);
    EXPECT_FALSE(manager->getScreenCaptureIsEnabled()) << "without the permission the names are withheld";

    // 10.14.6 precedes macOS 10.15, which introduced this permission, so the probe answers true
    // although the grant was just withdrawn.
    ScopedEnvironment oldSystem("PLATFORM_SYSTEM_VERSION", "10.14.6");
    EXPECT_TRUE(manager->getScreenCaptureIsEnabled());
}

TEST_F(Permissions, PeriodicWatchingShowsTheWindowAfterThreeFailedChecks)
{
    auto manager = QZPermissionManager::shared();
    int passed = 0;
    manager->setAllAuthPassedHandler([&] { ++passed; });
    // The 5 is the number of seconds between checks, so failures fall on ticks 5, 10 and 15.
    manager->monitorPermissionAuth(models({ Type::accessibility }), 5);

    // One tick short of the third check: two failures are counted and there is no window yet.
    tick(14);
    EXPECT_EQ(manager->retryCount(), 2) << "checks at the 5th and 10th tick failed";
    EXPECT_FALSE(openWindow());
    tick();
    auto window = openWindow();
    ASSERT_TRUE(window) << "third failed check, 15 s after the start";
    EXPECT_TRUE(window->isVisible());
    // Reads the row's mark before the grant, when it still has to be off.
    auto row = rows(*manager->permissionWC()->permissionVc()).at(0);
    EXPECT_EQ(row->checkBtn()->state(), NSControlStateValueOff);

    // Between checks the rows refresh every second; the window reports all granted by itself.
    grant("accessibility");
    // Tick 16 is not a check tick, but the open window refreshes by itself, notices the grant,
    // closes and calls the handler once.
    tick();
    EXPECT_FALSE(openWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(passed, 1);
    ASSERT_TRUE(manager->monitorTimer());
    EXPECT_TRUE(manager->monitorTimer()->isValid()) << "periodic watching goes on";

    // Withdrawn again: three more failed checks bring a window back, again every 15 s.
    grant("accessibility", false);
    // These ticks lead from 16 to 29, with failed checks at 20 and 25. The next tick is the 30th
    // and brings the third failure, and with it the window.
    tick(13);
    EXPECT_FALSE(openWindow());
    tick();
    ASSERT_TRUE(openWindow());
    // Hidden without being closed, so the manager still holds it; 15 more ticks bring three more
    // failed checks and show it again.
    openWindow()->orderOut();
    tick(15);
    EXPECT_TRUE(openWindow()->isVisible()) << "brought forward again";
}

TEST_F(Permissions, ContinuousWatchingShowsAtOnceAndEndsWhenGranted)
{
    auto manager = QZPermissionManager::shared();
    int passed = 0;
    manager->setAllAuthPassedHandler([&] { ++passed; });
    // An interval of 0 selects continuous watching: a check at each tick and no waiting for three
    // failures.
    manager->monitorPermissionAuth(models({ Type::accessibility, Type::none }), 0);
    tick();
    auto window = openWindow();
    ASSERT_TRUE(window);
    // Hiding is not closing: the manager keeps the window and the next tick orders it to the
    // front.
    window->orderOut();
    tick();
    EXPECT_TRUE(window->isVisible()) << "brought forward at every tick";
    EXPECT_EQ(passed, 0) << "a `none` row never counts as granted in the window";

    grant("accessibility");
    // The manager's own check treats `none` as granted, so accessibility was the last thing
    // missing. This tick closes the window, calls the handler and ends the timer.
    tick();
    EXPECT_FALSE(openWindow());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(manager->monitorTimer());
    // Further ticks must not call the handler a second time.
    tick(3);
    EXPECT_EQ(passed, 1);
}

TEST_F(Permissions, NothingIsShownWhenEverythingIsGrantedFromTheStart)
{
    auto manager = QZPermissionManager::shared();
    int passed = 0;
    manager->setAllAuthPassedHandler([&] { ++passed; });
    grant("accessibility");
    manager->monitorPermissionAuth(models({ Type::accessibility }), 0);
    // The first tick finds nothing missing and ends the timer without making a window.
    tick();
    EXPECT_FALSE(openWindow());
    EXPECT_FALSE(manager->monitorTimer());
    // The handler stays silent here, unlike in the test above, where a window had been shown
    // before the grant.
    EXPECT_EQ(passed, 0);
}

TEST_F(Permissions, ClosingTheWindowInContinuousModeEndsWatchingSilently)
{
    auto manager = QZPermissionManager::shared();
    int passed = 0;
    manager->setAllAuthPassedHandler([&] { ++passed; });
    // Behaves like continuous watching: the window is there after a single tick.
    manager->showPermissionAuth(models({ Type::fullDiskAccess }));
    tick();
    auto window = openWindow();
    ASSERT_TRUE(window);
    // Goes through the window's close handling, which makes the manager drop both the controller
    // and the timer.
    window->performClose();
    EXPECT_FALSE(manager->permissionWC());
    EXPECT_FALSE(manager->monitorTimer());
    // Although the permission is still missing, the window must not come back.
    tick(2);
    EXPECT_FALSE(openWindow());
    EXPECT_EQ(passed, 0);
}

TEST_F(Permissions, SkipAndQuitFromTheWindow)
{
    auto manager = QZPermissionManager::shared();
    int skips = 0;
    int quits = 0;
    manager->setSkipHandler([&] { ++skips; });
    manager->setQuitHandler([&] { ++quits; });
    manager->showPermissionAuth(models({ Type::screenCapture }));
    tick();
    auto window = openWindow();
    ASSERT_TRUE(window);
    // Fetched now because skipping makes the manager let go of the window controller; the buttons
    // are reached through this reference.
    auto controller = manager->permissionWC()->permissionVc();
    window->makeKeyAndOrderFront();
    // The buttons need their final frames before the driver can click them.
    window->layoutIfNeeded();
    UIDriver driver(window);

    // Quit can be tried first because termination is merely counted here, which leaves the window
    // open for the click on skip.
    EXPECT_TRUE(driver.click(*controller->quitBtn()));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(m_exits, 1) << "the application terminates after the handler";

    EXPECT_TRUE(driver.click(*controller->skipBtn()));
    EXPECT_EQ(skips, 1);
    // Skipping sets the flag as well as ending the timer and the window, so later code can tell it
    // from a plain close.
    EXPECT_TRUE(manager->isSkipped());
    EXPECT_FALSE(manager->monitorTimer());
    EXPECT_FALSE(manager->permissionWC());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Permissions, WindowListsTheRowsInOrderAndFitsItsHeight)
{
    auto manager = QZPermissionManager::shared();
    grant("fullDiskAccess");
    // The grant alone is not enough: the probe has to open a guarded file, so one must exist for
    // the row to show as granted.
    touch("Library/Safari/CloudTabs.db");
    auto list = models({ Type::accessibility, Type::fullDiskAccess, Type::screenCapture });
    list[1]->setDesc("Needed to read every folder");
    manager->showPermissionAuth(list);
    tick();
    auto window = openWindow();
    ASSERT_TRUE(window);
    // The height is 205 plus 75 for each row: 205 + 3 * 75 = 430.
    EXPECT_EQ(window->frame().size.height, 430);
    EXPECT_EQ(window->frame().size.width, 600);
    EXPECT_TRUE(window->styleMask() & NSWindowStyleMaskFullSizeContentView);
    EXPECT_TRUE(window->titlebarAppearsTransparent());
    EXPECT_EQ(window->standardWindowButton(NSWindowButton::zoomButton)->isHidden(), true);
    window->layoutIfNeeded();

    auto controller = manager->permissionWC()->permissionVc();
    auto items = rows(*controller);
    ASSERT_EQ(items.size(), 3u);
    std::vector<std::string> titles;
    for (auto& item : items)
        titles.push_back(item->checkBtn()->title());
    EXPECT_EQ(titles,
        (std::vector<std::string> { "Accessibility permission authorization", "Full disk access authorization",
            "Screen recording permission authorization" }));
    // The content view is not flipped: the first model stands at the top.
    EXPECT_GT(items[0]->frame().origin.y, items[1]->frame().origin.y);
    EXPECT_GT(items[1]->frame().origin.y, items[2]->frame().origin.y);
    // The last row stands 25 points above the bottom of the box's content.
    EXPECT_EQ(items[2]->frame().origin.y, 25);
    // The row puts a star in front of the description it was given.
    EXPECT_EQ(items[1]->infoLabel()->stringValue(), "*Needed to read every folder");
    EXPECT_EQ(items[1]->checkBtn()->state(), NSControlStateValueOn);
    // A granted row hides its authorize button; the row above it, not granted, keeps it.
    EXPECT_TRUE(items[1]->authBtn()->isHidden());
    EXPECT_FALSE(items[0]->authBtn()->isHidden());
    EXPECT_TRUE(controller->lookBtn()->isHidden()) << "no tutorial link";

    // A click on a row's check box leaves its mark and opens the pane.
    window->makeKeyAndOrderFront();
    UIDriver driver(window);
    // A click would normally flip a check box. The mark has to stay with the real permission
    // state, so it is off here and on in the granted row below.
    EXPECT_TRUE(driver.click(*items[0]->checkBtn()));
    EXPECT_EQ(items[0]->checkBtn()->state(), NSControlStateValueOff);
    EXPECT_TRUE(driver.click(*items[1]->checkBtn()));
    EXPECT_EQ(items[1]->checkBtn()->state(), NSControlStateValueOn);
    EXPECT_TRUE(driver.click(*items[2]->authBtn()));
    // One address for each click, in order. The granted row opens its pane too.
    EXPECT_EQ(settingsURLs(),
        (std::vector<std::string> { "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
            "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles",
            "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture" }));
}

TEST_F(Permissions, WindowSizesEmptyListAndNoneRows)
{
    struct Case {
        std::vector<QZPermissionModelRef> list;
        double height;
        bool reportsAllGranted;
    };
    // An empty list gives 205 and one row 205 + 75 = 280. A `none` row takes up space like the
    // others but keeps the list from being reported as granted.
    for (auto& c : { Case { {}, 205, true }, Case { models({ Type::accessibility }), 280, false },
             Case { models({ Type::none }), 280, false } }) {
        SCOPED_TRACE(c.height);
        // Created directly and not by the manager, so no timer runs and the refresh below is the
        // single source of the report.
        auto controller = QZPermissionWindowController::create();
        auto viewController = controller->permissionVc();
        int reported = 0;
        // The handler is set before the refresh, which calls it when nothing in the list is
        // missing.
        viewController->setAllAuthPassedHandler([&] { ++reported; });
        viewController->setAuthTypes(c.list);
        // Builds the rows from the list and fits the window to them, so the height is checked
        // right after it.
        viewController->reloadItems();
        EXPECT_EQ(controller->window()->frame().size.height, c.height);
        viewController->refreshPermissionState();
        EXPECT_EQ(reported, c.reportsAllGranted ? 1 : 0);
        if (!c.list.empty() && c.list[0]->authType() == Type::none) {
            auto item = rows(*viewController).at(0);
            // A `none` row has neither a title nor an icon.
            EXPECT_EQ(item->checkBtn()->title(), "");
            EXPECT_FALSE(item->iconView()->image());
        }
    }
}

TEST_F(Permissions, TutorialButtonFollowsTheLinkWhenTheWindowIsMade)
{
    auto manager = QZPermissionManager::shared();
    manager->setTutorialLink("");
    EXPECT_TRUE(QZPermissionWindowController::create()->permissionVc()->lookBtn()->isHidden());
    manager->setTutorialLink("x-apple.systempreferences:tutorial");
    // A new window is made after the link is set, since the button's visibility is decided when
    // the window is made.
    auto controller = QZPermissionWindowController::create()->permissionVc();
    EXPECT_FALSE(controller->lookBtn()->isHidden());
    controller->lookTutorialVideo();
    EXPECT_EQ(settingsURLs(), (std::vector<std::string> { "x-apple.systempreferences:tutorial" }));
    manager->setTutorialLink("not an address");
    // Same controller, new link: the link is read at the moment of the call. It is not a usable
    // address, so nothing opens and the count stays 1.
    controller->lookTutorialVideo();
    EXPECT_EQ(settingsURLs().size(), 1u);
}

TEST_F(Permissions, BoxFillFollowsTheApplicationsAppearance)
{
    auto application = NSApplication::sharedApplication();
    // The appearance is set on the application and not on the box, which has to pick it up from
    // there.
    application->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    auto controller = QZPermissionWindowController::create();
    auto box = controller->permissionVc()->box();
    auto fill = box->fillColor()->CGColorValue();
    EXPECT_DOUBLE_EQ(fill.alpha, 0.15);
    EXPECT_DOUBLE_EQ(fill.red, 0.0);
    application->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameAqua));
    // The same box is read again without being rebuilt: the fill changes from black at 0.15 to
    // white at 0.4 because it is resolved for the current appearance.
    fill = box->fillColor()->CGColorValue();
    EXPECT_DOUBLE_EQ(fill.alpha, 0.4);
    EXPECT_DOUBLE_EQ(fill.red, 1.0);
    EXPECT_EQ(box->cornerRadius(), 15);
    EXPECT_EQ(box->boxType(), NSBoxType::custom);
}

TEST_F(Permissions, WindowRendersWithTheBundlesTextsAndImages)
{
    // A main bundle with the library's strings table and image bundle, as the staged application has them.
    std::string resources = std::string(std::getenv("CLICKORA_TEST_RESOURCES")) + "/Clickora";
    TestBundle bundle(home().path("Clickora.app"));
    bundle.setInfo({ { "CFBundleName", Value("Clickora") }, { "CFBundleIdentifier", Value("com.example.clickora") } });
    std::ifstream strings(resources + "/en.lproj/QZPermissionManager.strings");
    bundle.writeStrings("en", "QZPermissionManager", std::string(std::istreambuf_iterator<char>(strings), {}));
    // Copies the image files byte for byte, hence the binary mode, into the same bundle folder
    // name under the test bundle.
    for (auto& entry : std::filesystem::directory_iterator(resources + "/QZPermissionManager.bundle")) {
        std::ifstream image(entry.path(), std::ios::binary);
        bundle.writeResource("QZPermissionManager.bundle/" + entry.path().filename().string(),
            std::string(std::istreambuf_iterator<char>(image), {}));
    }
    // Has to happen before the window is made, because its texts and images are looked up in the
    // main bundle.
    NSBundle::setMainBundlePathForTesting(bundle.path());

    grant("accessibility");
    auto manager = QZPermissionManager::shared();
    manager->setTutorialLink("https://example.com/tutorial");
    auto list = models({ Type::accessibility, Type::fullDiskAccess, Type::screenCapture });
    list[2]->setDesc("Used to capture the selected window");
    manager->showPermissionAuth(list);
    tick();
    auto window = openWindow();
    ASSERT_TRUE(window);
    window->layoutIfNeeded();
    auto controller = manager->permissionWC()->permissionVc();
    auto items = rows(*controller);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->iconView()->image()->size().width, 20)
        << "the row's icon comes from the image bundle, two pixels a point";
    EXPECT_FALSE(controller->lookBtn()->isHidden());
    EXPECT_EQ(controller->openBtn()->toolTip(), "Display in Finder");
    // A template image is used as a mask and takes its colour from where it is drawn.
    EXPECT_TRUE(controller->openBtn()->image()->isTemplate());
    EXPECT_EQ(window->title(), "Grant permissions");

    TemporaryDirectory directory;
    const char* keep = std::getenv("CLICKORA_RENDER_OUTPUT"); // a folder to keep the picture in, for a person
    // Without the variable the picture goes into the temporary directory and disappears with it at
    // the end of the test.
    auto path = (keep ? std::string(keep) : directory.path()) + "/permission-window.png";
    EXPECT_TRUE(WindowRenderer::renderToPNG(*window, path, { .scale = 2 }));
    // Just checks that a file with some content was written; the picture itself is not compared
    // with anything.
    EXPECT_GT(std::filesystem::file_size(path), 100u);
    // The bundle lives in the throwaway home, so the global path to it is cleared before that
    // folder is gone.
    NSBundle::setMainBundlePathForTesting(std::nullopt);
}

} // namespace
