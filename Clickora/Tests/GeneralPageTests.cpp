/*
 * Checks the general settings page in both directions: controls take their state from the
 * configuration when the page appears, and a change to a control is stored at once, in the live
 * configuration and in the group copy. The fixture counts the distributed notifications sent for
 * the usage scope and closes the tip window that one choice brings up. Values are set before
 * show() where a test depends on the initial state. Menu choices and alert answers are queued
 * before a click that needs them.
 */
#include "AppManager.h"
#include "BaseBox.h"
#include "Config.h"
#include "ControlDriver.h"
#include "GeneralViewController.h"
#include "GuideWindowController.h"
#include "NSButton.h"
#include "NSObject+Notification.h"
#include "NSPopUpButton.h"
#include "NSTabView.h"
#include "NSWindow.h"
#include "NotificationNames.h"
#include "QZLanguage.h"
#include "QZUserDefaults.h"
#include "ScriptedPresenter.h"
#include "Session.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"

#include <functional>
#include <gmock/gmock.h>
#include <utility>

namespace {

class GeneralPageTest : public SettingsTest {
protected:
    // The observer is registered after the base set-up and removed before the base tear-down. Its
    // callback captures this, so it must not stay registered once the fixture is gone.
    void SetUp() override
    {
        SettingsTest::SetUp();
        m_observer = makeObject<NSObject>();
        addDistributedNotification(m_observer, NSNotificationNameChangedTheScopeOfRightClickMenu_Clickora,
            [this](const std::shared_ptr<NSNotification>&) { ++scopeNotifications; });
    }
    void TearDown() override
    {
        removeAllDistributedNotifications(m_observer);
        SettingsTest::TearDown();
    }
    GeneralViewController& page()
    {
        return static_cast<GeneralViewController&>(
            *wc().settingVc()->tabView()->tabViewItemAtIndex(0)->viewController());
    }
    // Picks an item by title, then lets layout and pending work finish before it looks for the
    // tip, whose controller may still be null. The result says whether the item could be chosen,
    // not whether a setting changed.
    bool choose(NSPopUpButton& popUp, const std::string& title)
    {
        bool chosen = ControlDriver(driver()).choosePopUpItem(popUp, driver().presenter(), { title });
        layout();
        clock().runUntilIdle();
        // The external-disk tip comes to the front; the user closes it before going on.
        if (auto& tip = page().diskRangeGuideWc(); tip && tip->window()->isVisible()) {
            // Stays true until a test clears it, so a test that makes several picks has to reset
            // it between them.
            tipShown = true;
            tip->window()->orderOut();
            // Brings the settings window back to the front, so that the next simulated click has
            // it as the key window.
            window()->makeKeyAndOrderFront(nullptr);
        }
        return chosen;
    }
    static bool on(NSButton& button) { return button.state() == NSControlStateValueOn; }
    // Changes the accessibility permission as the session reports it, which is what the trigger
    // test needs to simulate a refusal.
    static void setTrusted(bool trusted)
    {
        Session::request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(trusted) } });
    }

    std::shared_ptr<NSObject> m_observer;
    int scopeNotifications { 0 };
    bool tipShown { false };
};

TEST_F(GeneralPageTest, ControlsShowTheRecordWhenThePageAppears)
{
    // The values are set before the page is shown, because the test is about what the controls
    // read when the page appears.
    config().setShouldShowStatusBarIcon(false);
    config().setLanguageType(LanguageType::ja);
    config().setShouldShowMenuOnExternalDisk(true);
    config().setShouldEnableiCloudMenuMethodSecond(true);
    config().setICloudMenuModifer(0x100000);
    show(0);
    auto& page = this->page();
    EXPECT_FALSE(on(*page.menuItemBtn()));
    // Checks the selected title through the page's own language list; the next line makes sure
    // that index 4 really is Japanese.
    EXPECT_EQ(page.languageBtn()->titleOfSelectedItem(), page.languageArr().at(4).title());
    EXPECT_EQ(page.languageArr().at(4).languageType(), LanguageType::ja);
    EXPECT_EQ(page.diskRangeBtn()->indexOfSelectedItem(), 1);
    // The second method alone was switched on, so the first and third must be off.
    EXPECT_FALSE(on(*page.method1Btn()));
    EXPECT_TRUE(on(*page.method2Btn()));
    EXPECT_FALSE(on(*page.method3Btn()));
    EXPECT_EQ(page.modiferBtn()->titleOfSelectedItem(), "Command");
    // An English interface shows the text links, not the circular help buttons.
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_FALSE(page.lookBtn(row)->isHidden());
        EXPECT_TRUE(page.helpBtn(row)->isHidden());
    }
    // The three sections stand as one block of 580 points, centred.
    EXPECT_EQ(page.box1View()->frame().size.height, 100);
    // The third section is 120 high and must end 580 below the top margin. For a page 700 high the
    // margin is (700 - 580) / 2 = 60, so the section starts at 520 and 520 + 120 - 60 = 580.
    EXPECT_EQ(page.box3View()->frame().origin.y + 120 - (page.view()->bounds().size.height - 580) / 2, 580);
}

TEST_F(GeneralPageTest, EachControlStoresItsSettingAtOnce)
{
    show(0);
    auto& page = this->page();
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool(const Config&)> stored;
    };
    // The order matters, since the cases share one page and each starts from what the last one
    // left. The overall flag stays on while the third trigger is still on after the second goes
    // off, and falls with the last one. This relies on the first trigger being off from the start.
    const Case cases[] = {
        { "status icon off", [&] { click(*page.menuItemBtn()); },
            [](const Config& c) { return !c.shouldShowStatusBarIcon(); } },
        { "modifier Option", [&] { choose(*page.modiferBtn(), "Option"); },
            [](const Config& c) { return c.iCloudMenuModifer() == 0x80000; } },
        { "usage scope external", [&] { choose(*page.diskRangeBtn(), "System disk + External disk"); },
            [](const Config& c) { return c.shouldShowMenuOnExternalDisk(); } },
        { "usage scope system", [&] { choose(*page.diskRangeBtn(), "System disk"); },
            [](const Config& c) { return !c.shouldShowMenuOnExternalDisk(); } },
        { "middle click on", [&] { click(*page.method2Btn()); },
            [](const Config& c) { return c.shouldEnableiCloudMenuMethodSecond() && c.shouldEnableiCloudMenu(); } },
        { "three fingers on", [&] { click(*page.method3Btn()); },
            [](const Config& c) { return c.shouldEnableiCloudMenuMethodThird() && c.shouldEnableiCloudMenu(); } },
        { "middle click off, one trigger left", [&] { click(*page.method2Btn()); },
            [](const Config& c) { return !c.shouldEnableiCloudMenuMethodSecond() && c.shouldEnableiCloudMenu(); } },
        { "last trigger off", [&] { click(*page.method3Btn()); },
            [](const Config& c) { return !c.shouldEnableiCloudMenuMethodThird() && !c.shouldEnableiCloudMenu(); } },
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.what);
        test.change();
        EXPECT_TRUE(test.stored(config()));
        // Read again for each case, so the comparison is with what has been written and not with
        // the live object.
        auto stored = storedGroupConfig();
        ASSERT_TRUE(stored);
        EXPECT_TRUE(test.stored(*stored)) << "the group copy the plug-in reads";
    }
}

TEST_F(GeneralPageTest, UsageScopeShowsTheTipOnceAndPostsOnEveryPick)
{
    // Starts from the system disk alone, so that the first pick is a real change and brings up the
    // tip.
    config().setShouldShowMenuOnExternalDisk(false);
    show(0);
    auto& page = this->page();
    choose(*page.diskRangeBtn(), "System disk + External disk");
    EXPECT_EQ(scopeNotifications, 1);
    // Reads the mark and clears it in one step; otherwise the check after the second pick would
    // still see the first tip.
    EXPECT_TRUE(std::exchange(tipShown, false));
    choose(*page.diskRangeBtn(), "System disk + External disk");
    // Picking the item that is already selected still posts a notification, so three picks give
    // three in total.
    EXPECT_EQ(scopeNotifications, 2);
    EXPECT_FALSE(tipShown) << "already on: no tip";
    choose(*page.diskRangeBtn(), "System disk");
    EXPECT_EQ(scopeNotifications, 3);
    EXPECT_FALSE(config().shouldShowMenuOnExternalDisk());
    // This click does not go through choose(), so nothing closes the tip and the test does it
    // below.
    click(*page.diskRangeHelpBtn());
    auto tip = page.diskRangeGuideWc()->window();
    EXPECT_TRUE(tip->isVisible());
    tip->orderOut();
}

TEST_F(GeneralPageTest, ATriggerWithoutThePermissionStaysOffAndStoresNothing)
{
    show(0);
    setTrusted(false);
    auto& page = this->page();
    // Queued before the click, which asks about the missing permission while it is being handled.
    driver().answerNextAlert("Cancel");
    takeSaves();
    click(*page.method1Btn());
    EXPECT_FALSE(on(*page.method1Btn()));
    // Neither the trigger's own flag nor the overall one may change, and the save counter, emptied
    // just before the click, must stay at zero.
    EXPECT_FALSE(config().shouldEnableiCloudMenuMethodFirst());
    EXPECT_FALSE(config().shouldEnableiCloudMenu());
    EXPECT_EQ(takeSaves(), 0u);
    EXPECT_EQ(driver().presenter().alerts().size(), 1u);
}

TEST_F(GeneralPageTest, ALanguagePickIsStoredWhateverTheRestartAnswer)
{
    // Starts from another value than Japanese, so that the pick counts as a change and raises the
    // alert.
    config().setLanguageType(LanguageType::followSystem);
    show(0);
    auto& page = this->page();
    auto japanese = page.languageArr().at(4);
    // Both answers must be waiting before the click: the first picks from the pop-up's menu, the
    // second answers the alert that follows the pick.
    driver().presenter().chooseMenuItem({ japanese.title() });
    driver().presenter().answerAlert(NSAlertSecondButtonReturn);
    click(*page.languageBtn());
    // The alert was answered with its second button, and the language is nevertheless expected in
    // both copies.
    EXPECT_EQ(config().languageType(), LanguageType::ja);
    EXPECT_EQ(storedGroupConfig()->languageType(), LanguageType::ja);
    EXPECT_EQ(driver().presenter().alerts().size(), 1u);
    // The same language again asks nothing.
    EXPECT_TRUE(choose(*page.languageBtn(), japanese.title()));
    // The presenter keeps a running list of alerts, so a count still at 1 means that the second
    // pick raised none.
    EXPECT_EQ(driver().presenter().alerts().size(), 1u);
    // AppleLanguages is the user default by which macOS chooses an application's interface
    // languages. Removing it keeps a value set during this test from reaching later ones.
    QZUserDefaults::shared().removeObjectForKey("AppleLanguages");
}

} // namespace
