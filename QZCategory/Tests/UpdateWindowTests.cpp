/*
 * Drives the update window from end to end: a version, release notes and a skip flag go in through
 * the controller, and the checks read back the window's size, the button layout, the launched
 * addresses and the stored skip choice. The fixture sets up a store bundle for the itms-apps
 * scheme, so that a click on the update button ends as a recorded launch request. The application
 * object, user defaults, store address and system version outlive a test, so the fixture resets or
 * restores them. Tests run the clock until idle before they expect a launch or a released
 * controller.
 */
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSButton.h"
#include "NSFont.h"
#include "NSProcessInfo.h"
#include "NSScrollView.h"
#include "NSStringDrawing.h"
#include "NSTextView.h"
#include "NSUserDefaults.h"
#include "NSWindow.h"
#include "QZUpdateManager.h"
#include "QZUpdateViewController.h"
#include "QZUpdateWindowController.h"
#include "SessionTestFixture.h"
#include "TestBundle.h"
#include "UIDriver.h"

#include <gtest/gtest.h>

namespace {

class UpdateWindow : public SessionTestFixture {
protected:
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        NSApplication::resetSharedApplicationForTesting();
        NSUserDefaults::resetStandardUserDefaults();
        store.emplace(home().path("Applications/App Store.app"));
        // The scheme entry matches the address used in the button test, so that opening it has an
        // application to go to.
        store->setInfo({ { "CFBundleIdentifier", Value("com.example.appstore") },
            { "CFBundleName", Value("App Store") }, { "CFBundleExecutable", Value("App Store") },
            { "CFBundleURLTypes",
                Value(
                    Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array { Value("itms-apps") }) } }) }) } });
        // The path climbs out of the resource folder to put an empty file where CFBundleExecutable
        // says the program is.
        store->writeResource("../MacOS/App Store", "");
        // The manager is shared between tests, so TearDown writes this value back.
        savedStoreUrl = QZUpdateManager::shared()->appStoreUrl();
    }
    void TearDown() override
    {
        for (auto& controller : QZUpdateWindowController::openControllers())
            controller->close();
        // Work queued by closing the windows runs here, while the session still exists; the base
        // TearDown therefore comes last.
        clock().runUntilIdle();
        QZUpdateManager::shared()->setAppStoreUrl(savedStoreUrl);
        // Drops the override that the height test leaves behind.
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
        NSUserDefaults::resetStandardUserDefaults();
        SessionTestFixture::TearDown();
    }

    // Configures before showing, so the first layout already has the notes. The version is fixed
    // at 3.2, which the title and skip checks rely on.
    static std::shared_ptr<QZUpdateWindowController> show(const std::string& notes, bool skip = true)
    {
        auto controller = QZUpdateWindowController::create();
        controller->configure("3.2", notes, skip);
        controller->showWindow();
        // The display pass that follows showing a window.
        controller->window()->displayIfNeeded();
        return controller;
    }

    // Measures the notes apart from the window, at the 460 points the layout test expects of the
    // text view. The height of 1e7 is there so that it never limits the result.
    static double textHeight(const std::string& notes)
    {
        return NSStringBoundingRectWithSize(
            notes, { 460, 1e7 }, NSStringDrawingUsesLineFragmentOrigin, { .font = NSFont::systemFontOfSize(13) })
            .size.height;
    }

    // Flattens the session's launch requests in order. The list grows through a test, so later
    // checks still count earlier launches.
    std::vector<std::string> openedURLs()
    {
        std::vector<std::string> urls;
        for (auto& request : session().launchRequests())
            urls.insert(urls.end(), request.urls.begin(), request.urls.end());
        return urls;
    }

    // Optional because its path comes from home(), which is asked for after the base SetUp has
    // run.
    std::optional<TestBundle> store;
    std::optional<std::string> savedStoreUrl;
};

TEST_F(UpdateWindow, HeightFollowsTheNotes)
{
    std::string longNotes;
    // Eighty lines need more than the 500 points left for text in a window 600 high, so this case
    // meets the upper limit.
    for (int i = 0; i < 80; ++i)
        longNotes += "Line " + std::to_string(i) + " of the release notes.\n";
    struct Case {
        const char* name;
        std::string notes;
        bool macOS26;
        double height;
    };
    // The expected height is the text plus 100, or plus 85 on system 26, and stops at 600.
    const Case cases[] = {
        { "empty", "", false, 100 + textHeight("") },
        { "short", "Faster menus.", false, 100 + textHeight("Faster menus.") },
        { "short on 26", "Faster menus.", true, 85 + textHeight("Faster menus.") },
        { "long", longNotes, false, 600 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the window is built, since its height depends on the version.
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(
            c.macOS26 ? NSOperatingSystemVersion { 26, 0, 0 } : NSOperatingSystemVersion { 15, 5, 0 });
        auto controller = show(c.notes);
        auto window = controller->window();
        EXPECT_DOUBLE_EQ(window->frame().size.width, 500);
        EXPECT_DOUBLE_EQ(window->frame().size.height, c.height);
        EXPECT_EQ(controller->vc()->infoView()->string(), c.notes);
        EXPECT_EQ(window->title(), "New version found: 3.2");
        controller->close();
    }
}

TEST_F(UpdateWindow, ButtonsSitAtTheBottomWithOrWithoutSkip)
{
    for (bool skip : { true, false }) {
        SCOPED_TRACE(skip);
        auto controller = show("Notes", skip);
        auto vc = controller->vc();
        auto root = vc->view();
        auto width = root->bounds().size.width;
        auto update = vc->updateBtn()->frame();
        auto cancel = vc->cancelBtn()->frame();
        // From right to left: a margin of 20, the update button, a gap of 5, then cancel. The text
        // area starts 10 above the buttons and ends 40 below the top edge.
        EXPECT_DOUBLE_EQ(update.origin.x + update.size.width, width - 20);
        EXPECT_DOUBLE_EQ(update.origin.y, 10);
        EXPECT_DOUBLE_EQ(cancel.origin.x + cancel.size.width, update.origin.x - 5);
        EXPECT_DOUBLE_EQ(cancel.origin.y, 10);
        EXPECT_EQ(vc->skipBtn()->isHidden(), !skip);
        EXPECT_DOUBLE_EQ(vc->skipBtn()->frame().origin.x, 20);
        auto scroll = vc->scrollView()->frame();
        EXPECT_DOUBLE_EQ(scroll.origin.y, update.origin.y + update.size.height + 10);
        EXPECT_DOUBLE_EQ(scroll.origin.y + scroll.size.height, root->bounds().size.height - 40);
        EXPECT_DOUBLE_EQ(vc->infoView()->frame().size.width, 460);
        controller->close();
    }
}

TEST_F(UpdateWindow, ButtonsCloseTheWindowAndDoTheirWork)
{
    QZUpdateManager::shared()->setAppStoreUrl("itms-apps://store.example/cn/app/id1");

    auto controller = show("Notes");
    EXPECT_TRUE(UIDriver(controller->window()).click(*controller->vc()->cancelBtn()));
    clock().runUntilIdle();
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_TRUE(QZUpdateWindowController::openControllers().empty());
    EXPECT_TRUE(openedURLs().empty());

    controller = show("Notes");
    EXPECT_TRUE(UIDriver(controller->window()).click(*controller->vc()->updateBtn()));
    clock().runUntilIdle();
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(openedURLs(), (std::vector<std::string> { "itms-apps://store.example/cn/app/id1" }));

    // An address that is no URL only closes the window.
    QZUpdateManager::shared()->setAppStoreUrl("no url at all");
    controller = show("Notes");
    UIDriver(controller->window()).click(*controller->vc()->updateBtn());
    EXPECT_FALSE(controller->window()->isVisible());
    // Still 1 because the launch from the previous step stays in the list; a second one would make
    // it 2.
    EXPECT_EQ(openedURLs().size(), 1u);

    controller = show("Notes");
    EXPECT_TRUE(UIDriver(controller->window()).click(*controller->vc()->skipBtn()));
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("QZUpdateSkipVersion"), "3.2");

    // Without an offered version, skipping forgets any earlier choice.
    controller = show("Notes");
    // The click above stored 3.2, so a missing key afterwards shows that it was removed and not
    // merely never written.
    controller->vc()->setNewVersion(std::nullopt);
    controller->vc()->skip();
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->objectForKey("QZUpdateSkipVersion"));
}

TEST_F(UpdateWindow, StaysAliveWhileShownAndGoesWhenClosed)
{
    // The inner scope drops the test's own strong reference, so anything that keeps the controller
    // alive after it is not the test.
    std::weak_ptr<QZUpdateWindowController> weak;
    {
        auto controller = show("Notes");
        weak = controller;
    }
    clock().runUntilIdle();
    // Must stop the test on failure, as the next line dereferences the locked pointer.
    ASSERT_FALSE(weak.expired());
    weak.lock()->window()->performClose();
    clock().runUntilIdle();
    EXPECT_TRUE(weak.expired());
}

} // namespace
