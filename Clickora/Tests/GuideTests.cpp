/*
 * Walks through the guide window as a user would: the dimming overlay with its hole, the step
 * buttons and their links, paging by arrows and dots, and the one-page variant for external disks.
 * The fixture opens the window, binds a simulated input driver to it and installs a test browser,
 * then reports opened addresses from the log and launched ones from the session. show() has to
 * come before a click. The overlay covers the full guide at first, so tests of other controls take
 * it away beforehand. The remaining tests look at rendered pixels, step layout and the animation
 * of the dots.
 */
#include "AppInfo.h"
#include "AppManager.h"
#include "CAAnimationGroup.h"
#include "CALayer.h"
#include "GuideViewController.h"
#include "GuideWindowController.h"
#include "InProcessSession.h"
#include "LogCapture.h"
#include "ModelTestEnvironment.h"
#include "NSApplication.h"
#include "NSBitmapImageRep.h"
#include "NSButton.h"
#include "NSClipView.h"
#include "NSEvent.h"
#include "NSFont.h"
#include "NSTextField.h"
#include "NSWindow.h"
#include "PlatformPaths.h"
#include "PlatformTestFixture.h"
#include "QZGuideControlView.h"
#include "QZGuideMaskView.h"
#include "QZGuidePageButton.h"
#include "QZGuideStepView.h"
#include "QZPageControl.h"
#include "QZPageControlCircleView.h"
#include "QZPageModel.h"
#include "QZPageScrollView.h"
#include "QZPageView.h"
#include "RecorderBundle.h"
#include "StringLocal.h"
#include "TextFormat.h"
#include "UIDriver.h"
#include "WindowRenderer.h"

#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

class GuideTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        // Application and event state are shared across the process, so they are reset here and
        // again in tear-down; a test neither inherits them nor passes them on.
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        // A browser for the help links: the in-process session records the launch with the URL.
        auto applications = PlatformPaths::applicationsDirectories().front();
        // The directory may not exist yet in the test's environment, and the browser bundle is
        // placed inside it.
        std::filesystem::create_directories(applications);
        // Declaring the https scheme is what makes this bundle a candidate for the guide's links.
        m_browser.emplace(applications,
            RecorderBundle::Options { .name = "Browser", .identifier = "test.browser", .schemes = { "https" } });
        // The session is shared and may already hold launches from earlier tests. Remembering the
        // count lets launchedURLs() skip them.
        m_launchesBefore = ModelTestEnvironment::session().launchRequests().size();
    }
    void TearDown() override
    {
        // The window controller is dropped first, while the application state it was created under
        // still exists.
        m_wc.reset();
        std::filesystem::remove_all(m_browser->bundlePath());
        NSApplication::resetSharedApplicationForTesting();
        NSEvent::resetForTesting();
        PlatformTestFixture::TearDown();
    }

    // Shows a guide window, as its owners do.
    GuideViewController& show(bool externalDisk = false, std::function<void()> completion = nullptr)
    {
        // A second call replaces the window and the driver, so references returned by an earlier
        // call must not be used any more.
        m_wc = makeObject<GuideWindowController>();
        // The mode and the completion are set before the window is shown, so the guide first
        // appears in the right variant.
        m_wc->vc()->setIsExternalDiskUse(externalDisk);
        m_wc->vc()->setCompletionHandler(std::move(completion));
        m_wc->showWindow();
        // Buttons need their final frames before the driver can aim at them.
        m_wc->window()->contentView()->layoutSubtreeIfNeeded();
        m_driver.emplace(m_wc->window());
        return *m_wc->vc();
    }
    // Valid only after show(); before that the optional is empty.
    UIDriver& driver() { return *m_driver; }
    void click(const NSView& view)
    {
        driver().click(view);
        m_wc->window()->contentView()->layoutSubtreeIfNeeded();
    }

    // The URLs the workspace was asked to open. The session records the browser's launch with the first; later
    // ones join the launch still pending, so they are read from the workspace hand-off's log lines.
    std::vector<std::string> openedURLs() const
    {
        // The text "Open url: " is ten characters long, so the rest of the line from at + 10 is
        // the address. Lines without it are skipped.
        std::vector<std::string> urls;
        for (auto& line : m_log.lines()) {
            if (auto at = line.find("Open url: "); at != std::string::npos)
                urls.push_back(line.substr(at + 10));
        }
        return urls;
    }
    std::vector<std::string> launchedURLs() const
    {
        std::vector<std::string> urls;
        auto& launches = ModelTestEnvironment::session().launchRequests();
        // Starts at the remembered count and joins the address lists of the later launches in
        // order.
        for (std::size_t index = m_launchesBefore; index < launches.size(); ++index)
            urls.insert(urls.end(), launches[index].urls.begin(), launches[index].urls.end());
        return urls;
    }

    static QZGuideStepView& step(GuideViewController& vc, std::size_t page)
    {
        // An index past the last page throws std::out_of_range. The cast is unchecked and relies
        // on the page's step view being a QZGuideStepView.
        return static_cast<QZGuideStepView&>(*vc.dataArr().at(page)->stepView());
    }
    static const std::shared_ptr<NSView>& shownStep(GuideViewController& vc) { return vc.controlView()->contentView(); }
    static long pageShown(GuideViewController& vc)
    {
        // The horizontal scroll offset divided by the page width: with pages 800 wide, an offset
        // of 1600 is page 2. The cast cuts off the fraction, so a half-scrolled position counts as
        // the page on the left.
        return long(vc.scrollView()->contentView()->bounds().origin.x / GuideViewController::kViewWidth);
    }

    std::shared_ptr<GuideWindowController> m_wc;
    std::optional<UIDriver> m_driver;
    std::optional<RecorderBundle> m_browser;
    std::size_t m_launchesBefore { 0 };
    // Captures from the construction of the fixture on, so openedURLs() covers the whole test and
    // not just the latest click.
    LogCapture m_log;
};

TEST_F(GuideTest, FullGuideShowsThreePagesWithDotsNextArrowAndOverlay)
{
    auto& vc = show();
    auto window = m_wc->window();
    EXPECT_EQ(window->frame().size, (NSSize { 800, 660 }));
    EXPECT_FALSE(window->styleMask() & NSWindowStyleMaskClosable) << "the guide cannot be closed";
    EXPECT_TRUE(window->styleMask() & NSWindowStyleMaskMiniaturizable);

    ASSERT_EQ(vc.dataArr().size(), 3u);
    // An empty name would make the later substring checks pass for any text, so the test stops
    // here in that case.
    ASSERT_FALSE(kApp_Name().empty());
    struct Page {
        const char* image;
        std::string title;
        const char* button;
        bool hasLink;
    };
    // The expected titles are built with the same formatting function as the placeholder texts. A
    // function that left the placeholder in place could thus satisfy the comparison, which is why
    // the check after the loop looks for it separately.
    const Page pages[] = {
        { "guide_1", formatWith("Enable %@ menu on Mac", kApp_Name()), "Set Permission", true },
        { "guide_2", formatWith("Enable %@ menu in cloud folders", kApp_Name()), "View How to Enable", true },
        { "guide_3", "Start the Experience!", "Get Started", false },
    };
    for (std::size_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(vc.dataArr()[index]->image(), pages[index].image);
        auto& page = step(vc, index);
        EXPECT_EQ(page.titleLabel()->stringValue(), pages[index].title);
        EXPECT_EQ(page.settingBtn()->title(), pages[index].button);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test. The last page, which has no web link, must fail it.
        EXPECT_EQ(page.link().rfind("https://", 0) == 0, pages[index].hasLink);
        EXPECT_TRUE(vc.pageView()->subviews().at(index)->frame().size == (NSSize { 800, 480 }));
    }
    EXPECT_THAT(pages[0].title, ::testing::Not(::testing::HasSubstr("%@")));
    EXPECT_EQ(vc.scrollView()->pageControl()->subviews().size(), 3u);
    // On the first page there is nothing to go back to, so just the next arrow shows.
    EXPECT_TRUE(vc.controlView()->previousBtn()->isHidden());
    EXPECT_FALSE(vc.controlView()->nextBtn()->isHidden());
    EXPECT_FALSE(vc.maskView()->isHidden());
    EXPECT_EQ(vc.maskView()->frame(), vc.view()->bounds());
    // Compares pointers: the band must hold the page's own step view, not a copy that looks alike.
    EXPECT_EQ(shownStep(vc).get(), vc.dataArr()[0]->stepView().get());
}

TEST_F(GuideTest, OverlayTakesTwoClicksThenTheStepButtonsOpenTheirLinks)
{
    auto& vc = show();
    auto mask = vc.maskView();
    auto& first = step(vc, 0);
    // Confirms that the overlay really receives the clicks; otherwise the checks below would say
    // nothing about it.
    ASSERT_TRUE(driver().reaches(*mask));

    // The hole spans x 300 to 500 and y 565 to 625, around the step button. A click on that button
    // is therefore inside the hole, yet it lands on the overlay.
    EXPECT_EQ(mask->holeRect(), (NSRect { { 300, 565 }, { 200, 60 } }));
    click(*first.settingBtn());
    EXPECT_EQ(mask->currentStep(), 1) << "the click inside the hole moves the overlay on";
    EXPECT_TRUE(openedURLs().empty()) << "the button under the hole is not pressed";
    EXPECT_TRUE(mask->handTitle()->isHidden());
    EXPECT_FALSE(mask->arrowTitle()->isHidden());
    EXPECT_EQ(mask->arrowTitle()->stringValue(), formatWith(String::local("Guide complete tips"), kApp_Name()));
    EXPECT_THAT(mask->arrowTitle()->stringValue(), ::testing::HasSubstr(kApp_Name()));
    // On its second step the hole moves to the right side of the window, x 710 to 790, and the
    // hint with the arrow replaces the one with the hand.
    EXPECT_EQ(mask->holeRect(), (NSRect { { 710, 530 }, { 80, 80 } }));

    // This click is aimed at the guide view and not at the hole. On the second step it is enough
    // to take the overlay out of the view tree.
    click(*vc.view());
    EXPECT_EQ(mask->superview(), nullptr);

    // With the overlay gone the same button responds. Two presses give two hand-overs but one
    // recorded launch, because the second address joins the launch still pending.
    click(*first.settingBtn());
    click(*step(vc, 0).settingBtn());
    EXPECT_THAT(openedURLs(), ::testing::ElementsAre(first.link(), first.link()));
    EXPECT_THAT(launchedURLs(), ::testing::ElementsAre(first.link())) << "the browser is asked to open it";
    EXPECT_EQ(pageShown(vc), 0) << "the guide stays on its page";

    click(*vc.controlView()->nextBtn());
    click(*step(vc, 1).settingBtn());
    EXPECT_EQ(openedURLs().back(), step(vc, 1).link());
    // Makes sure that the previous comparison did not pass merely because two steps share a link.
    EXPECT_NE(step(vc, 1).link(), first.link());
}

TEST_F(GuideTest, ArrowsAndDotsPageAndTheStepFollowsThePage)
{
    auto& vc = show();
    // The overlay would take the clicks meant for the arrows and dots.
    vc.maskView()->removeFromSuperview();
    auto control = vc.controlView();
    auto dots = vc.scrollView()->pageControl();

    // Several objects keep the current page: the scroll position, the dots and the control band.
    // Checking them together catches one that was not updated, whichever control caused the
    // change.
    auto expectPage = [&](long page, bool previousShown, bool nextShown) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pageShown(vc), page);
        EXPECT_EQ(dots->currentPage(), page);
        EXPECT_EQ(control->currentPage(), page);
        EXPECT_EQ(shownStep(vc).get(), vc.dataArr()[std::size_t(page)]->stepView().get());
        // The shown step must also have been moved into the band, not just be recorded as its
        // content.
        EXPECT_EQ(shownStep(vc)->superview().get(), control.get());
        EXPECT_EQ(!control->previousBtn()->isHidden(), previousShown);
        EXPECT_EQ(!control->nextBtn()->isHidden(), nextShown);
    };
    click(*control->nextBtn());
    expectPage(1, true, true);
    click(*control->nextBtn());
    expectPage(2, true, false);
    click(*control->previousBtn());
    expectPage(1, true, true);

    click(*dots->subviews().at(0));
    expectPage(0, false, true);
    // Jumps from the first page to the third, which the arrows cannot do in one click.
    click(*dots->subviews().at(2));
    expectPage(2, true, false);
    // Two arrows and one step view. A fourth subview would mean that an earlier step was left
    // behind.
    EXPECT_EQ(control->subviews().size(), 3u) << "only the current step is in the band";

    // A precise scroll of 200 points in both directions, as a trackpad sends it, must not move the
    // guide off its page.
    driver().sendEvent({ .type = NSEventType::scrollWheel,
        .locationInWindow = driver().pointInWindow(*vc.scrollView()),
        .deltaX = 200,
        .deltaY = 200,
        .hasPreciseScrollingDeltas = true });
    expectPage(2, true, false);

    // Shown again, the rebuilt guide starts over on its first page.
    vc.reloadPages();
    expectPage(0, false, true);
}

TEST_F(GuideTest, GetStartedFinishesTheGuideThroughAppManager)
{
    // The completion outlives the test in AppManager, so it counts into a shared cell.
    auto finished = std::make_shared<int>(0);
    // Registers the completion with the shared manager. The guide opened next gets none of its
    // own, so its last button has to finish through the manager for the counter to move.
    AppManager::shared()->showGuide([finished] { ++*finished; });
    auto& vc = show();
    vc.maskView()->removeFromSuperview();
    // The buttons of the first two pages open links and must leave the counter at 0; the third
    // page's button alone raises it.
    click(*step(vc, 0).settingBtn());
    click(*vc.controlView()->nextBtn());
    click(*step(vc, 1).settingBtn());
    EXPECT_EQ(*finished, 0);

    click(*vc.controlView()->nextBtn());
    click(*step(vc, 2).settingBtn());
    EXPECT_EQ(*finished, 1);
}

TEST_F(GuideTest, ExternalDiskTipHasOnePageAndRunsOnlyItsCompletion)
{
    auto guideFinished = std::make_shared<int>(0);
    // This counter serves as a trap: it moves if the tip wrongly finishes the full guide.
    AppManager::shared()->showGuide([guideFinished] { ++*guideFinished; });
    int completions = 0;
    auto& vc = show(true, [&] { ++completions; });

    ASSERT_EQ(vc.dataArr().size(), 1u);
    EXPECT_EQ(vc.dataArr()[0]->image(), "guide_disk_icon_pro");
    auto& tip = step(vc, 0);
    EXPECT_EQ(
        tip.titleLabel()->stringValue(), formatWith(String::local("External disk context menu tips"), kApp_Name()));
    EXPECT_THAT(tip.titleLabel()->stringValue(), ::testing::HasSubstr(kApp_Name()));
    // With a single page there is nothing to turn to, so there are no dots and both arrows are
    // hidden. The overlay is hidden too.
    EXPECT_TRUE(vc.scrollView()->pageControl()->subviews().empty());
    EXPECT_TRUE(vc.controlView()->previousBtn()->isHidden());
    EXPECT_TRUE(vc.controlView()->nextBtn()->isHidden());
    EXPECT_TRUE(vc.maskView()->isHidden());
    // The tip is 80 points narrower than the 800-point window.
    EXPECT_EQ(tip.frame().size.width, 800 - 80);

    click(*tip.settingBtn());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(*guideFinished, 0);
    EXPECT_TRUE(openedURLs().empty());
    EXPECT_TRUE(launchedURLs().empty());

    // Takes the completion away and presses again. The button must then do nothing, and in
    // particular must not fall back on the manager's completion.
    vc.setCompletionHandler(nullptr);
    click(*tip.settingBtn());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(*guideFinished, 0) << "the tip never finishes the full guide";
}

TEST_F(GuideTest, OverlayDimsAllButTheHole)
{
    auto& vc = show();
    auto window = m_wc->window();
    // Renders the window anew for each sample, so a change made to the overlay in between is seen.
    auto pixel = [&](NSPoint point) {
        auto rep = WindowRenderer::render(*window);
        return rep->colorAt(int(point.x), int(point.y));
    };
    // Bitmap rows count from the top, as the flipped guide view does: the middle of the step button's row.
    NSPoint inHole { 400, 660 - 65 };
    // On the same row as the first point, y 595, but at x 100, well left of the hole that spans
    // 300 to 500.
    NSPoint outside { 100, 660 - 65 };
    // The same two points are sampled without the overlay first. The checks compare against these
    // values, so they do not depend on the colours of the guide itself.
    vc.maskView()->setHidden(true);
    auto plainHole = pixel(inHole);
    auto plainOutside = pixel(outside);
    vc.maskView()->setHidden(false);
    auto maskedHole = pixel(inHole);
    auto maskedOutside = pixel(outside);

    EXPECT_NEAR(maskedHole.blue, plainHole.blue, 0.02) << "the step button shows through the hole";
    EXPECT_GT(maskedHole.alpha, 0.9) << "the hole clears the overlay only, not the window";
    // The three channels are added up and must drop to about half. For a white point, 3.0 without
    // the overlay, the limit is 1.51; the small extra keeps a black point from failing.
    EXPECT_LT(maskedOutside.red + maskedOutside.green + maskedOutside.blue,
        (plainOutside.red + plainOutside.green + plainOutside.blue) * 0.5 + 0.01);
}

TEST_F(GuideTest, StepButtonWidthAndTitleSize)
{
    struct Case {
        std::string title;
        std::string button;
        CGFloat fontSize;
        bool wide;
    };
    // The title size changes between 200 and 201 characters, from 16 to 13 points. The button
    // keeps a width of 175 unless its title needs more, as sixty wide letters do.
    const Case cases[] = {
        { "Short", "OK", 16, false },
        { std::string(200, 'a'), "OK", 16, false },
        { std::string(201, 'a'), "OK", 13, false },
        { "Short", std::string(60, 'W'), 16, true },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.title.size());
        // The view stands alone without a window, so the label and the button are added by hand
        // and layout is called directly.
        auto view = makeObject<QZGuideStepView>(NSRect { {}, { 600, 180 } });
        view->setTitle(c.title);
        view->setBtnTitle(c.button);
        view->addSubview(view->titleLabel());
        view->addSubview(view->settingBtn());
        view->layout();
        EXPECT_EQ(view->titleLabel()->font()->pointSize(), c.fontSize);
        auto button = view->settingBtn()->frame();
        if (c.wide)
            EXPECT_GT(button.size.width, 175);
        else
            EXPECT_EQ(button.size.width, 175);
        EXPECT_EQ(button.size.height, 34);
        // In a view 180 high the button's lower edge lies at 180 - 48 = 132, so with its height of
        // 34 it starts at 98. It stays centred at half of 600 even when it is wider.
        EXPECT_EQ(CGRectGetMaxY(button), 180 - 48);
        EXPECT_EQ(CGRectGetMidX(button), 300);
    }
}

TEST_F(GuideTest, DotSelectionAnimatesAndSettles)
{
    auto& vc = show();
    auto dots = vc.scrollView()->pageControl();
    auto dot = std::dynamic_pointer_cast<QZPageControlCircleView>(dots->subviews().at(1));
    ASSERT_TRUE(dot);
    // Selected in code and not by a click, so the animation can be examined before the clock
    // moves.
    dots->selectPage(1);
    auto layer = dot->circleView()->layer();
    auto group = std::dynamic_pointer_cast<CAAnimationGroup>(layer->animationForKey("selectAnimation"));
    ASSERT_TRUE(group);
    EXPECT_DOUBLE_EQ(group->duration(), 0.2);
    EXPECT_EQ(group->animations().size(), 2u);
    // The final transform is set at once, not at the end of the animation. A circle 10 points wide
    // scaled by 1.23 grows by 2.3, and the shift of -0.115 * 10 = -1.15 is half of that, which
    // keeps it centred.
    EXPECT_DOUBLE_EQ(layer->transform().m11, 1.23);
    EXPECT_DOUBLE_EQ(layer->transform().m41, -0.115 * 10);
    // Goes past the duration of 0.2 seconds, so what is found afterwards is the settled state.
    clock().advance(0.3);
    EXPECT_TRUE(layer->animationForKey("selectAnimation")) << "kept after completion, filled forwards";
    EXPECT_DOUBLE_EQ(layer->transform().m11, 1.23);

    // Page numbers outside the range are clamped: with three dots, 7 becomes 2 and -3 becomes 0.
    dots->selectPage(7);
    EXPECT_EQ(dots->currentPage(), 2);
    dots->selectPage(-3);
    EXPECT_EQ(dots->currentPage(), 0);
    // The selected circle must follow the clamped page number, not the one asked for.
    EXPECT_TRUE(dots->selectedCircleView() == dots->subviews().at(0));
}

} // namespace
