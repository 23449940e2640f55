/*
 * Checks the contact page of the settings window as a user meets it: the layout of its three boxes
 * at several sizes, the pages its two links open, and whether the picture in the third box can be
 * scanned. Each test shows the tab first and then reaches the views through page(). Sizes are set
 * on the page's view directly, and the last test reads a rendered image of the whole window with
 * an outside program.
 */
#include "ContactBox.h"
#include "ContactUsViewController.h"
#include "ModelTestEnvironment.h"
#include "NSAppearance.h"
#include "NSButton.h"
#include "NSImageView.h"
#include "NSStackView.h"
#include "NSTabView.h"
#include "NSTask.h"
#include "NSTextField.h"
#include "NSWindow.h"
#include "SettingPageLinks.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"
#include "TitleView.h"
#include "WindowRenderer.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

constexpr long kContactTab = 8;

class ContactPageTest : public SettingsTest {
protected:
    // The cast is unchecked: it relies on kContactTab being the position of this page, so both
    // have to change together if tabs are moved.
    ContactUsViewController& page()
    {
        return static_cast<ContactUsViewController&>(
            *wc().settingVc()->tabView()->tabViewItemAtIndex(kContactTab)->viewController());
    }
    // Both helpers rely on the order within a row, text first and link second, and cast without a
    // check. The third stack holds a picture instead and must not be passed to them.
    static NSTextField& text(NSStackView& stack) { return static_cast<NSTextField&>(*stack.arrangedSubviews().at(0)); }
    static NSButton& link(NSStackView& stack) { return static_cast<NSButton&>(*stack.arrangedSubviews().at(1)); }
    // Layout is run at once, so the frames can be read on the next line without waiting for a
    // display pass.
    void resize(NSSize size)
    {
        page().view()->setFrameSize(size);
        page().view()->layoutSubtreeIfNeeded();
    }
};

TEST_F(ContactPageTest, ThreeEqualBoxesFillThePageWithTheirHeadersAndCentredContent)
{
    show(kContactTab);
    struct Header {
        ContactBox& box;
        const char* title;
    };
    for (auto& header : { Header { *page().box1(), "User Support" }, Header { *page().box2(), "User Communication" },
             Header { *page().box3(), "Information Notice" } }) {
        ASSERT_TRUE(header.box.titleView());
        EXPECT_EQ(header.box.titleView()->titleLabel()->stringValue(), header.title);
        EXPECT_TRUE(header.box.titleView()->iconView()->image()) << header.title;
        EXPECT_EQ(header.box.titleView()->frame(), (NSRect { { 15, 15 }, { 150, 20 } }));
    }
    EXPECT_EQ(text(*page().stack1()).stringValue(), "Official Website User Support:");
    EXPECT_EQ(link(*page().stack1()).title(), "Manual support >>");
    EXPECT_EQ(text(*page().stack2()).stringValue(), "QQ Exchange Group:");
    EXPECT_EQ(link(*page().stack2()).title(), "Click to join >>");

    for (NSSize size : { NSSize { 700, 700 }, NSSize { 820, 560 } }) {
        resize(size);
        // The 120 points are the margins of 40 above and below plus two gaps of 20. A page 700
        // high leaves 580, or about 193.3 for each box.
        CGFloat height = (size.height - 120) / 3;
        CGFloat top = 40;
        for (auto* box : { page().box1().get(), page().box2().get(), page().box3().get() }) {
            EXPECT_EQ(box->frame(), (NSRect { { 40, top }, { size.width - 80, height } }));
            top += height + 20;
        }
        EXPECT_EQ(CGRectGetMaxY(page().box3()->frame()), size.height - 40);
        for (auto [stack, box] : { std::pair { page().stack1(), page().box1() },
                 std::pair { page().stack2(), page().box2() }, std::pair { page().stack3(), page().box3() } }) {
            EXPECT_EQ(stack->frame().size, stack->fittingSize());
            // Half a point of tolerance allows for a centred frame that is placed on whole points.
            EXPECT_NEAR(CGRectGetMidX(stack->frame()), CGRectGetWidth(box->bounds()) / 2, 0.5);
            EXPECT_NEAR(CGRectGetMidY(stack->frame()), CGRectGetHeight(box->bounds()) / 2, 0.5);
        }
    }
    auto picture = std::static_pointer_cast<NSImageView>(page().stack3()->arrangedSubviews().at(0));
    EXPECT_EQ(picture->frame().size, (NSSize { 80, 80 }));
}

TEST_F(ContactPageTest, TheLinksOpenTheirPagesAndANarrowBoxCutsTheTextFirst)
{
    installBrowser();
    show(kContactTab);
    click(link(*page().stack1()));
    click(link(*page().stack2()));
    EXPECT_THAT(openedURLs(), ElementsAre(kUserSupportURL, kUserGroupURL));
    // Both links open their page, but only the first needs a launch; the second adds none.
    EXPECT_THAT(launchedURLs(), ElementsAre(kUserSupportURL));

    CGFloat textWidth = text(*page().stack1()).intrinsicContentSize().width;
    CGFloat linkWidth = link(*page().stack1()).intrinsicContentSize().width;
    // The 80 is the page's two side margins. What remains is the full link, the gap of 5 and 40
    // points for the text, so the text has to give up the missing width.
    resize({ 80 + linkWidth + 5 + 40, 600 });
    EXPECT_EQ(page().stack1()->frame().size.width, linkWidth + 5 + 40);
    EXPECT_EQ(text(*page().stack1()).frame().size.width, 40);
    // Guards the test itself: were the text 40 points wide or less, nothing would have been cut.
    EXPECT_LT(40, textWidth);
    EXPECT_EQ(link(*page().stack1()).frame().size.width, linkWidth);
    click(link(*page().stack1()));
    EXPECT_EQ(openedURLs().back(), kUserSupportURL) << "the shortened row's link still works";
}

// The picture on the page is a QR code a phone can read, in either appearance.
TEST_F(ContactPageTest, TheShownQRCodeReadsAsTheNewsAccount)
{
    show(kContactTab);
    for (auto* appearance : { &NSAppearanceNameAqua, &NSAppearanceNameDarkAqua }) {
        window()->setAppearance(NSAppearance::appearanceNamed(*appearance));
        for (CGFloat scale : { 1.0, 2.0 }) {
            auto path = ModelTestEnvironment::home() + "/contact-" + *appearance + ".png";
            ASSERT_TRUE(WindowRenderer::renderToPNG(*window(), path, { .scale = scale }));
            // The test needs zbarimg at this path; without it the check of launched fails. The raw
            // output is compared whole, so a prefix or a trailing byte would fail too.
            auto result = NSTask::runAndCollect(
                { .launchPath = "/usr/bin/zbarimg", .arguments = { "--quiet", "--raw", "-Sbinary", path } });
            ASSERT_TRUE(result.launched);
            EXPECT_EQ(result.terminationStatus, 0) << *appearance << " at " << scale;
            EXPECT_EQ(std::string(result.standardOutput.begin(), result.standardOutput.end()), kNewsAccountURL);
        }
    }
}

} // namespace
