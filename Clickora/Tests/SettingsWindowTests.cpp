/*
 * Drives the settings window as a user would: sidebar, status menu, Dock icon, the prompt for a
 * disabled extension, and application start. Tests walk from the window controller to a control,
 * click it through the driver, and read back the highlight, selected tab, pasteboard or activation
 * policy. Delays are measured by stepping a manual clock to just before and then onto the expected
 * moment. The extension's state and the reported system version are set outside the window, so the
 * fixture puts both back after each test.
 */
#include "AppDelegate.h"
#include "AppInfo.h"
#include "AppManager.h"
#include "Config.h"
#include "FIFinderSyncController.h"
#include "FinderExtensionOpenViewController.h"
#include "FinderExtensionOpenWindow.h"
#include "GeneralViewController.h"
#include "MenuButton.h"
#include "MenuView.h"
#include "NSAppearance.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSButton.h"
#include "NSImage.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "NSPasteboard.h"
#include "NSProcessInfo.h"
#include "NSStatusBar.h"
#include "NSStatusBarButton.h"
#include "NSStatusItem.h"
#include "NSTabView.h"
#include "NSTextField.h"
#include "NSTimer.h"
#include "NSWindow.h"
#include "QZTextField.h"
#include "QZUserDefaults.h"
#include "QZWindowButton.h"
#include "QZWindowOperateView.h"
#include "ScriptedPresenter.h"
#include "Session.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"
#include "StatusManager.h"
#include "SwitchView.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Used only when the application bundle yields no extension identifier.
const char* const kExtensionIdentifier = "com.fernlake.Clickora.Extension";

class SettingsWindowTest : public SettingsTest {
protected:
    // Both settings outlast the window, so they are restored before the base teardown whatever the
    // test did. Left in place, they could bring up the extension prompt in a later test.
    void TearDown() override
    {
        setExtensionInUse(true);
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
        SettingsTest::TearDown();
    }
    // The choice is made in the session, so the application has to discover it by itself. A
    // refused request ends only this helper, with the failure recorded.
    static void setExtensionInUse(bool inUse)
    {
        ASSERT_TRUE(Session::request("setPluginElection",
            { { "identifier", Value(extensionIdentifier()) }, { "election", Value(inUse ? "use" : "ignore") } })
                        .ok());
    }
    // Takes the first identifier found in the main bundle, so that the election is set for an
    // extension the application itself carries.
    static std::string extensionIdentifier()
    {
        auto identifiers = FIFinderSyncController::extensionIdentifiers(NSBundle::mainBundle()->bundlePath());
        return identifiers.empty() ? kExtensionIdentifier : identifiers.front();
    }
    MenuView& menuView() { return *wc().settingVc()->switchView()->menuView(); }
    // The tag doubles as the position among the subviews, so entry(3) is the fourth button. A tag
    // without a button makes at() throw; a negative one does too, as it turns into a huge index.
    MenuButton& entry(long tag) { return static_cast<MenuButton&>(*menuView().subviews().at(std::size_t(tag))); }
    long selectedTab()
    {
        return wc().settingVc()->tabView()->indexOfTabViewItem(wc().settingVc()->tabView()->selectedTabViewItem());
    }
    // Collects every selected entry instead of stopping at the first, so a test also fails when
    // the previous entry has kept its highlight.
    std::vector<long> highlighted()
    {
        std::vector<long> tags;
        for (auto& view : menuView().subviews())
            if (static_cast<MenuButton&>(*view).selected())
                tags.push_back(view->tag());
        return tags;
    }
    QZWindowButton& operateButton(std::size_t index)
    {
        return static_cast<QZWindowButton&>(*wc().operateView()->subviews().at(index));
    }
};

TEST_F(SettingsWindowTest, AFreshWindowIsCentredFixedAndOnTheGeneralPage)
{
    // -1 names no page, which leaves a new window on its default one.
    show(-1);
    auto window = this->window();
    EXPECT_EQ(window->frame().size, (NSSize { 900, 700 }));
    EXPECT_FALSE(window->styleMask() & NSWindowStyleMaskResizable);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(wc().operateView()->frame(), (NSRect { { 20, 15 }, { 35, 15 } }));

    std::vector<std::string> titles;
    for (auto& view : menuView().subviews())
        titles.push_back(static_cast<MenuButton&>(*view).titleLabel()->stringValue());
    // The order is part of the check: a title's position is the tag used by the other tests, so
    // "Study tutorial" is 6, "Free Apps" 7 and "Contact us" 8.
    EXPECT_THAT(titles,
        ElementsAre("General", "New File", "Send to...", "Common Folders", "File Icon", "Toolbox", "Study tutorial",
            "Free Apps", "Contact us"));
    EXPECT_EQ(wc().settingVc()->tabView()->numberOfTabViewItems(), 9);
    EXPECT_THAT(highlighted(), ElementsAre(0));
    EXPECT_EQ(selectedTab(), 0);
    // The entries stand 42 points apart, centred in the list.
    EXPECT_EQ(entry(1).frame().origin.y - entry(0).frame().origin.y, 42);
    // With a height of 34 and a step of 42, neighbouring entries have a gap of 8 points.
    EXPECT_EQ(entry(0).frame().size, (NSSize { 180, 34 }));
}

TEST_F(SettingsWindowTest, SidebarClicksAndShowSettingSelectThePage)
{
    show(-1);
    // The last tag comes twice, because clicking the entry that is already selected must keep it
    // selected.
    for (long tag : { 5L, 6L, 0L, 4L, 4L }) {
        SCOPED_TRACE(tag);
        EXPECT_TRUE(click(entry(tag)));
        EXPECT_THAT(highlighted(), ElementsAre(tag));
        EXPECT_EQ(selectedTab(), tag);
    }
    AppManager::shared()->status()->showSetting(6);
    EXPECT_THAT(highlighted(), ElementsAre(6));
    // These two lie below and above the range 0 to 8, so the page chosen just before has to stay.
    AppManager::shared()->status()->showSetting(-1);
    AppManager::shared()->status()->showSetting(42);
    EXPECT_EQ(selectedTab(), 6) << "no entry: only the window comes to the front";

    // The highlight stays on the selected entry through a change of appearance.
    window()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameDarkAqua));
    window()->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameAqua));
    EXPECT_THAT(highlighted(), ElementsAre(6));
}

TEST_F(SettingsWindowTest, StatusMenuHasItsFiveItemsAndFollowsTheSetting)
{
    // The update is asked for explicitly, so the test does not depend on the start having built
    // the item.
    AppManager::shared()->updateStatusItem();
    auto item = AppManager::shared()->status()->statusItem();
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->menu());
    struct Row {
        std::string title;
        std::string action;
        std::string key;
    };
    std::vector<Row> rows;
    for (auto& menuItem : item->menu()->items())
        rows.push_back(
            { menuItem->isSeparatorItem() ? "-" : menuItem->title(), menuItem->action(), menuItem->keyEquivalent() });
    // Five items and two separators make seven rows. The count is asserted first because the loop
    // indexes the expected table by the actual number of rows.
    ASSERT_EQ(rows.size(), 7u);
    // The action names are compared as text, and a separator must carry neither an action nor a
    // key.
    const Row expected[] = { { "Preferences Setting", "showSetting", "," }, { "-", "", "" },
        { "Study tutorial", "showStudy", "" }, { "Free Apps", "showApps", "" }, { "Contact us", "contactUs", "" },
        { "-", "", "" }, { "Quit", "quit", "" } };
    for (std::size_t index = 0; index < rows.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(rows[index].title, expected[index].title);
        EXPECT_EQ(rows[index].action, expected[index].action);
        EXPECT_EQ(rows[index].key, expected[index].key);
    }
    // A template image is drawn from its shape alone, which lets the system colour it to suit a
    // light or dark menu bar.
    EXPECT_TRUE(item->button()->image() && item->button()->image()->isTemplate());

    // Each page item opens the closed window on its page; "Quit" ends the application.
    for (auto [index, tab] : { std::pair { 2, 6L }, std::pair { 3, 7L }, std::pair { 4, 8L } }) {
        SCOPED_TRACE(tab);
        // Hidden first, so that being visible afterwards can only come from the menu item.
        window()->orderOut();
        EXPECT_TRUE(item->menu()->performActionForItemAtIndex(index));
        EXPECT_TRUE(window()->isVisible());
        EXPECT_EQ(selectedTab(), tab);
    }
    int terminations = 0;
    // The handler takes the place of ending the process, so the test can count the request and
    // carry on.
    NSApp()->setExitHandler([&] { ++terminations; });
    item->menu()->performActionForItemAtIndex(6);
    EXPECT_EQ(terminations, 1);

    // Turning the icon off removes the item at once; on builds a fresh one.
    item.reset();
    config().setShouldShowStatusBarIcon(false);
    EXPECT_FALSE(AppManager::shared()->status()->statusItem());
    EXPECT_TRUE(NSStatusBar::systemStatusBar()->statusItems().empty());
    config().setShouldShowStatusBarIcon(true);
    // Exactly one item is expected, so turning the icon on again must not leave a second one
    // beside it.
    EXPECT_EQ(NSStatusBar::systemStatusBar()->statusItems().size(), 1u);
}

TEST_F(SettingsWindowTest, DockIconShowsWhileTheWindowIsOnScreen)
{
    // Starting without a Dock icon makes the change to regular attributable to showing the window.
    NSApp()->setActivationPolicy(NSApplicationActivationPolicy::accessory);
    show(-1);
    EXPECT_EQ(NSApp()->activationPolicy(), NSApplicationActivationPolicy::regular);
    EXPECT_TRUE(click(operateButton(0)));
    EXPECT_FALSE(window()->isVisible());
    // The two steps bracket the delay: 0.05 seconds after closing the icon is still there, and at
    // 0.1 it is gone.
    clock().advance(0.05);
    EXPECT_EQ(NSApp()->activationPolicy(), NSApplicationActivationPolicy::regular);
    clock().advance(0.05);
    EXPECT_EQ(NSApp()->activationPolicy(), NSApplicationActivationPolicy::accessory);

    // Shown again within the delay, the window keeps its Dock icon.
    click(operateButton(0));
    AppManager::shared()->status()->showSetting(-1);
    clock().advance(0.2);
    EXPECT_EQ(NSApp()->activationPolicy(), NSApplicationActivationPolicy::regular);
}

TEST_F(SettingsWindowTest, DisabledExtensionPromptsHalfASecondAfterEveryShowing)
{
    setExtensionInUse(false);
    EXPECT_FALSE(FIFinderSyncController::isExtensionEnabled());
    // This version lies below the range that gets the sheet, so the ordinary alert is expected.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 14, 6, 0 });
    show(-1);
    auto& presenter = driver().presenter();
    // The answer is queued before the clock moves, because the alert comes up while the clock is
    // being advanced.
    presenter.answerAlertWithButton("Open System Preferences");
    // At 0.4 seconds nothing may have appeared; the further 0.1 reaches the half second.
    clock().advance(0.4);
    EXPECT_TRUE(presenter.alerts().empty());
    clock().advance(0.1);
    ASSERT_EQ(presenter.alerts().size(), 1u);
    EXPECT_EQ(presenter.alerts().back().messageText, "Kind tips");
    EXPECT_THAT(presenter.alerts().back().informativeText, HasSubstr("Clickora"));
    // Opening the settings is confirmed from the session's record of requested settings pages, of
    // which the newest is the last.
    auto urls = Session::request("settingsURLs").value;
    ASSERT_TRUE(urls.array());
    EXPECT_EQ(urls.array()->back(), Value(FIFinderSyncController::kExtensionSettingsURL));

    // Every showing checks again; 15.0 up to 15.4.1 get the Terminal sheet instead.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 15, 4, 0 });
    window()->orderOut();
    show(-1);
    clock().advance(0.5);
    // The count stays at the one earlier alert, so the sheet has to replace the alert and not come
    // on top of it.
    EXPECT_EQ(presenter.alerts().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<FinderExtensionOpenWindow>(window()->attachedSheet()));

    // An enabled extension is not prompted for.
    window()->endSheet(window()->attachedSheet());
    setExtensionInUse(true);
    window()->orderOut();
    show(-1);
    // A full second is twice the delay, so a prompt that was still scheduled would have appeared
    // by now.
    clock().advance(1);
    EXPECT_FALSE(window()->attachedSheet());
    EXPECT_EQ(presenter.alerts().size(), 1u);
}

TEST_F(SettingsWindowTest, PromptCountsDownThenCopiesTheCommandItShows)
{
    show(5);
    // The version has to be set before the prompt is requested, as it decides between the alert
    // and the sheet.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 15, 2, 0 });
    // Asking for the prompt directly skips the half-second wait that follows a showing.
    wc().settingVc()->showExtensionPrompt();
    auto sheet = std::dynamic_pointer_cast<FinderExtensionOpenWindow>(window()->attachedSheet());
    ASSERT_TRUE(sheet);
    auto& vc = *sheet->vc();
    auto command = FinderExtensionOpenViewController::enableCommand();
    // The command is spelled out in full because the user will run it. The semicolon makes Finder
    // restart whether or not the first part succeeds.
    EXPECT_EQ(command, "pluginkit -e \"use\" -i " + kBundle_Id() + ".Extension;killall Finder");
    // What will run is on the sheet before anything can be pressed, with what it does.
    EXPECT_THAT(vc.commandLabel()->stringValue(), HasSubstr(command));
    EXPECT_THAT(vc.commandLabel()->stringValue(), HasSubstr("restarts Finder"));

    // The first title is read before the clock moves, so it shows 6 seconds. Five ticks bring it
    // down to 1 with both buttons disabled throughout, and only the sixth tick enables them.
    std::vector<std::string> titles { vc.terminalBtn()->title() };
    for (int second = 1; second <= 5; ++second) {
        clock().advance(1);
        titles.push_back(vc.terminalBtn()->title());
        EXPECT_FALSE(vc.closeBtn()->isEnabled());
        EXPECT_FALSE(vc.terminalBtn()->isEnabled());
    }
    EXPECT_THAT(titles,
        ElementsAre("Open Terminal (6s)", "Open Terminal (5s)", "Open Terminal (4s)", "Open Terminal (3s)",
            "Open Terminal (2s)", "Open Terminal (1s)"));
    clock().advance(1);
    EXPECT_TRUE(vc.closeBtn()->isEnabled());
    EXPECT_TRUE(vc.terminalBtn()->isEnabled());
    EXPECT_EQ(vc.terminalBtn()->attributedTitle()->string, "Open Terminal");
    // The countdown has to stop its own timer on reaching the end, not merely when the sheet goes
    // away.
    EXPECT_FALSE(vc.timer()->isValid());

    auto pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->clearContents();
    // Known content is put there first, so the check below shows that pressing the button replaced
    // it.
    pasteboard->setString("kept", NSPasteboardTypeString);
    sheet->contentView()->layoutSubtreeIfNeeded();
    // The sheet is a window of its own, so it needs a separate driver; the fixture's driver is
    // bound to the settings window. The layout just before gives the button its final frame.
    EXPECT_TRUE(UIDriver(sheet).click(*vc.terminalBtn()));
    EXPECT_FALSE(window()->attachedSheet());
    EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString), command);
    // One type means that only the command's string is left on the pasteboard.
    EXPECT_EQ(pasteboard->types().size(), 1u);
}

TEST_F(SettingsWindowTest, PromptCloseLeavesThePasteboardAndAReleasedPromptStopsCounting)
{
    show(0);
    // 15.0.0 is the lower end of the range that gets the sheet.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 15, 0, 0 });
    wc().settingVc()->showExtensionPrompt();
    std::weak_ptr<NSWindow> weakSheet = window()->attachedSheet();
    auto sheet = std::dynamic_pointer_cast<FinderExtensionOpenWindow>(weakSheet.lock());
    ASSERT_TRUE(sheet);
    auto pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->clearContents();
    pasteboard->setString("kept", NSPasteboardTypeString);
    // Six seconds complete the countdown; before that the close button is disabled and a click
    // would do nothing.
    clock().advance(6);
    sheet->contentView()->layoutSubtreeIfNeeded();
    EXPECT_TRUE(UIDriver(sheet).click(*sheet->vc()->closeBtn()));
    EXPECT_FALSE(window()->attachedSheet());
    EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString), std::optional<std::string>("kept"));

    // A prompt released during its countdown leaves no timer behind.
    auto counting = FinderExtensionOpenWindow::make();
    // The test shares ownership of the timer, so its state can still be asked for after the prompt
    // is gone.
    std::shared_ptr<NSTimer> timer = counting->vc()->timer();
    ASSERT_TRUE(timer && timer->isValid());
    counting.reset();
    sheet.reset();
    EXPECT_FALSE(timer->isValid());
    // Moving on by three more ticks would fire a timer that was still scheduled, with its prompt
    // already released.
    clock().advance(3);
}

TEST_F(SettingsWindowTest, VisitingEveryPageAndClosingLeavesNothingBehind)
{
    show(-1);
    // Weak pointers watch the pages without keeping them alive, which the expiry checks at the end
    // depend on.
    std::vector<std::weak_ptr<NSViewController>> pages;
    for (auto& item : wc().settingVc()->tabView()->tabViewItems())
        pages.push_back(item->viewController());
    for (long tag = 0; tag < 9; ++tag)
        EXPECT_TRUE(click(entry(tag)));
    EXPECT_EQ(takeSaves(), 0u) << "browsing stores nothing";
    click(operateButton(0));
    // Steps well past the Dock icon's delay, so the closed window has given up its icon before the
    // policy is read.
    clock().advance(1);
    EXPECT_EQ(NSApp()->activationPolicy(), NSApplicationActivationPolicy::accessory);

    // The driver holds the window, so it has to go before the controller and pages can be expected
    // to expire.
    m_driver.reset();
    std::weak_ptr<SettingWindowController> weakWc = AppManager::shared()->status()->settingWc();
    AppManager::resetSharedForTesting();
    // Work still waiting on the clock may hold references, so it is run to its end before expiry
    // is checked.
    clock().runUntilIdle();
    EXPECT_TRUE(weakWc.expired());
    for (std::size_t index = 0; index < pages.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(pages[index].expired());
    }
}

TEST_F(SettingsWindowTest, AStartWithoutURLsAndAReopenShowTheWindow)
{
    // Setup has already created a manager; it is dropped so that the launch below starts from a
    // new one.
    AppManager::resetSharedForTesting();
    // Stored before the launch, so that the start finds the guide marked as shown for the running
    // version.
    QZUserDefaults::shared().setObjectForKey(
        Value(Dictionary { { "hasShown", Value(true) }, { "version", Value(kAPP_Version()) } }), "GuidePages");
    auto delegate = makeObject<AppDelegate>();
    NSApp()->setDelegate(delegate);
    delegate->applicationDidFinishLaunching(nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(window()->isKeyWindow());

    // Hidden again, so that the second visibility check depends on the reopen and not on the
    // launch.
    window()->orderOut();
    NSApp()->reopen();
    EXPECT_TRUE(window()->isVisible());
    // Setup clears only the "config" record, so this key has to be removed here or later tests
    // would start with it.
    QZUserDefaults::shared().removeObjectForKey("GuidePages");
}

} // namespace
