/*
 * Fills the page with two picture buttons, one above the other, each opening a web page.
 * makeButton() gives both the same look and ties them to an action by name; selectorTable()
 * resolves that name to the method that opens the link. The buttons are made on first use and
 * resized at each layout.
 */
#include "LearnViewController.h"

#include "ColorMacro.h"
#include "NSButton.h"
#include "NSColor+Extensions.h"
#include "NSFont.h"
#include "NSImage.h"
#include "NSView+Extensions.h"
#include "QZFlipView.h"
#include "QZTool.h"
#include "Selector.h"
#include "SettingPageLinks.h"
#include "StringLocal.h"

namespace {

constexpr CGFloat kInset = 40;
constexpr CGFloat kGap = 20;

} // namespace

const SelectorTable* LearnViewController::selectorTable() const
{
    // The strings must equal the action names passed to makeButton(), including the spelling
    // "studyVide".
    static const SelectorTable table(BaseViewController::selectorTable(),
        { SelectorTable::action("studyVide", &LearnViewController::studyVide),
            SelectorTable::action("questionAnswer", &LearnViewController::questionAnswer) });
    return &table;
}

std::shared_ptr<NSButton> LearnViewController::makeButton(
    const std::string& title, const std::string& imageName, const char* action)
{
    auto button = NSButton::buttonWithTitleAndImage(title, NSImage::imageNamed(imageName), shared_from_this(), action);
    button->setAlignment(NSTextAlignment::center);
    button->setAttributedTitle({ title,
        { .font = NSFont::systemFontOfSize(30, NSFontWeightThin),
            .foregroundColor = WhiteColor(),
            .alignment = NSTextAlignment::center } });
    // Drawing the title over the image and stretching the image on both axes makes the picture
    // serve as the button's background at any size, at the cost of its proportions.
    button->setImagePosition(NSCellImagePosition::imageOverlaps);
    button->setBezelStyle(NSBezelStyle::regularSquare);
    button->setImageScaling(NSImageScaling::axesIndependently);
    button->setBordered(false);
    button->setContentTintColor(NSColorLightDark(WhiteColorAlpha(0.5), BlackColorAlpha(0.2)));
    setCornerRadius(*button, 15);
    return button;
}

const std::shared_ptr<NSButton>& LearnViewController::studyBtn()
{
    if (!m_studyBtn)
        m_studyBtn = makeButton(String::local("Teaching Video"), "learn_video_bg", "studyVide");
    return m_studyBtn;
}

const std::shared_ptr<NSButton>& LearnViewController::questionBtn()
{
    if (!m_questionBtn)
        m_questionBtn = makeButton(String::local("FAQ Documentation"), "question_bg", "questionAnswer");
    return m_questionBtn;
}

void LearnViewController::studyVide() { openUrl(kTeachingVideoURL); }

void LearnViewController::questionAnswer() { openUrl(kFAQURL); }

void LearnViewController::loadView() { setView(makeObject<QZFlipView>()); }

void LearnViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->addSubview(studyBtn());
    view()->addSubview(questionBtn());
}

void LearnViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto size = view()->bounds().size;
    // Two equal buttons share the height left after the insets and the gap. A 700 by 600 page
    // gives 620 by (600 - 80 - 20) / 2 = 250. Sizes stop at zero in a very small page.
    NSSize button { std::max<CGFloat>(0, size.width - 2 * kInset),
        std::max<CGFloat>(0, (size.height - 2 * kInset - kGap) / 2) };
    // Both are placed from the middle, half a gap away from it. At height 600 they span 40 to 290
    // and 310 to 560.
    studyBtn()->setFrame({ { kInset, size.height / 2 - kGap / 2 - button.height }, button });
    questionBtn()->setFrame({ { kInset, size.height / 2 + kGap / 2 }, button });
}
