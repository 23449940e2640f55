/*
 * Builds a title and a button on demand and places the button near the bottom with the title
 * centred in the space above it. Texts, link and handler are plain stored values that a click or a
 * layout reads later. The title's font size and the button's caption are fixed when those views
 * are first built, so set both texts before the first layout or accessor call.
 */
#include "QZGuideStepView.h"

#include "AppManager.h"
#include "CommandMacro.h"
#include "FontMacro.h"
#include "NSButton+Extensions.h"
#include "NSColor.h"
#include "NSTextField.h"
#include "NSView+Extensions.h"
#include "NSView+Frame.h"
#include "String+Size.h"

#include <algorithm>
#include <limits>

using namespace ViewFrame;

namespace {

constexpr std::size_t kLongTitleLength = 201;
constexpr CGFloat kMinButtonWidth = 175;
constexpr CGFloat kButtonPadding = 20;
constexpr CGFloat kButtonHeight = 34;
constexpr CGFloat kButtonBottomMargin = 48;

// Characters as the user sees them (UTF-8 lead bytes).
std::size_t characterCount(const std::string& text)
{
    // Continuation bytes have the top bits 10 and are skipped, so "é", two bytes in UTF-8, counts
    // once. A sequence of several code points counts once for each of them.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

const std::shared_ptr<NSTextField>& QZGuideStepView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = NSTextField::wrappingLabelWithString(m_title);
        m_titleLabel->setEditable(false);
        m_titleLabel->setBordered(false);
        m_titleLabel->setLineBreakMode(NSLineBreakMode::byWordWrapping);
        m_titleLabel->setAlignment(NSTextAlignment::center);
        m_titleLabel->setLineSpacing(3);
        // 200 characters still get size 16; from 201 on the text shrinks to 13.
        m_titleLabel->setFont(Font(characterCount(m_title) >= kLongTitleLength ? 13 : 16));
    }
    return m_titleLabel;
}

const std::shared_ptr<NSButton>& QZGuideStepView::settingBtn()
{
    if (!m_settingBtn) {
        // Weak, since this view owns the button that keeps the handler.
        std::weak_ptr<QZGuideStepView> weakSelf = std::static_pointer_cast<QZGuideStepView>(shared_from_this());
        m_settingBtn = NSButtonWithTitle(m_btnTitle, nullptr, NSColor::whiteColor(), [weakSelf](NSControl&) {
            if (auto self = weakSelf.lock())
                self->buttonClicked();
        });
        setBackgroundColor(*m_settingBtn, NSColor::controlAccentColor());
        setCornerRadius(*m_settingBtn, 5);
    }
    return m_settingBtn;
}

void QZGuideStepView::buttonClicked()
{
    // The link wins over the handler: when both are set, the handler is not run. Only a step with
    // neither finishes the guide.
    if (!m_link.empty()) {
        OpenUrl(m_link);
        return;
    }
    if (m_handler) {
        m_handler();
        return;
    }
    AppManager::shared()->guideDidFinish();
}

void QZGuideStepView::layout()
{
    QZFlipView::layout();
    NSSize size = bounds().size;
    auto& button = settingBtn();
    auto font = button->font() ? button->font() : Font(13);
    CGFloat textWidth = String::sizeWith(m_btnTitle, size.width - kButtonPadding, font).width;
    // The padding is the total for both sides. A text 100 wide gives 120 and is raised to 175; one
    // 200 wide gives 220.
    CGFloat buttonWidth = std::max(kMinButtonWidth, textWidth + kButtonPadding);
    button->setFrame({ { (size.width - buttonWidth) / 2, size.height - kButtonBottomMargin - kButtonHeight },
        { buttonWidth, kButtonHeight } });

    auto& label = titleLabel();
    NSSize fitting = label->sizeThatFits({ size.width, std::numeric_limits<CGFloat>::max() });
    label->setFrameSize(fitting);
    setCenterX(*label, size.width / 2);
    // Needs the button's frame from above. At height 200 the button starts at 200 - 48 - 34 = 118,
    // so the title is centred at 59.
    setCenterY(*label, y(*button) / 2);
}
