/*
 * Checks which link each picture button on the tutorial page opens, and how the two buttons share
 * the page when its size changes. Links are caught by replacing the shared openURL handler, so no
 * browser is involved.
 */
#include "LearnViewController.h"
#include "MenuModelServices.h"
#include "NSButton.h"
#include "NSTabView.h"
#include "NSWindow.h"
#include "SettingPageLinks.h"
#include "SettingViewController.h"
#include "SettingWindowController.h"
#include "SettingsTestFixture.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

class StudyTutorialPageTest : public SettingsTest {
protected:
    LearnViewController& page()
    {
        // The cast relies on this page sitting at index 6, the same number that show and the
        // sidebar use for it.
        return static_cast<LearnViewController&>(*wc().settingVc()->tabView()->tabViewItemAtIndex(6)->viewController());
    }
};

TEST_F(StudyTutorialPageTest, EachPictureOpensItsPageAndBothKeepTheirMargins)
{
    std::vector<std::string> opened;
    MenuModelServices::shared().openURL = [&](const std::string& url) { opened.push_back(url); };
    show(6);
    click(*page().studyBtn());
    click(*page().questionBtn());
    // Clicking the first button again must open its link again, so a repeated click is not
    // swallowed.
    click(*page().studyBtn());
    EXPECT_THAT(opened, ElementsAre(kTeachingVideoURL, kFAQURL, kTeachingVideoURL));
    EXPECT_EQ(page().studyBtn()->title(), "Teaching Video");

    // Two margins of 40 and a gap of 20 take 100 points of the height. Equal buttons are therefore
    // 250 high on the 600-point page and 400 on the 900-point one.
    for (NSSize size : { NSSize { 700, 600 }, NSSize { 500, 900 } }) {
        page().view()->setFrameSize(size);
        page().view()->layoutSubtreeIfNeeded();
        auto study = page().studyBtn()->frame();
        auto question = page().questionBtn()->frame();
        EXPECT_EQ(study.size, question.size);
        EXPECT_EQ(study.origin, (NSPoint { 40, 40 }));
        EXPECT_EQ(CGRectGetMinY(question) - CGRectGetMaxY(study), 20);
        EXPECT_EQ(CGRectGetMaxX(question), size.width - 40);
        EXPECT_EQ(CGRectGetMaxY(question), size.height - 40);
    }
}

} // namespace
