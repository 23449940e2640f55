/*
 * Draws one sidebar entry and turns a mouse press into a call of its handler. A press does not
 * select the button by itself: the handler's owner decides and calls setSelected, which repaints
 * the highlight.
 */
#include "MenuButton.h"

#include "ColorMacro.h"
#include "FontMacro.h"
#include "NSAccessibility.h"
#include "NSColor.h"
#include "NSImageView.h"
#include "NSView+Extensions.h"
#include "NSView+Frame.h"
#include "NSView+SmoothCorner.h"
#include "NSView+Theme.h"
#include "QZTextField.h"

using namespace ViewFrame;

namespace {

constexpr CGFloat kCornerRadius = 8;
constexpr CGFloat kImageSize = 22;
constexpr CGFloat kImageX = 32;
constexpr CGFloat kTitleSpacing = 7;
constexpr CGFloat kTitleHeight = 20;

} // namespace

// Subviews and the theme handler are attached once the button is complete. The handler captures
// nothing and uses the view passed to it, so it does not keep the button alive; the cast holds
// because it is installed only on a MenuButton.
std::shared_ptr<MenuButton> MenuButton::withFrame(const NSRect& frame)
{
    auto button = std::make_shared<MenuButton>(Passkey {}, frame);
    setSmoothCorner(*button, kCornerRadius, kCornerRadius, kCornerRadius, kCornerRadius);
    button->addSubview(button->titleLabel());
    button->addSubview(button->imgView());
    // The highlight follows the selection through changes of appearance.
    setThemeChangedHandler(*button, [](NSView& view, bool) { static_cast<MenuButton&>(view).applyHighlight(); });
    return button;
}

MenuButton::MenuButton(Passkey, const NSRect& frame)
    : QZFlipView(frame)
{
}

void MenuButton::setSelected(bool selected)
{
    m_selected = selected;
    applyHighlight();
}

void MenuButton::applyHighlight() { setBackgroundColor(*this, m_selected ? WhiteColorAlpha(0.1) : ClearColor()); }

const std::shared_ptr<NSImageView>& MenuButton::imgView()
{
    if (!m_imgView) {
        m_imgView = makeObject<NSImageView>();
        m_imgView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_imgView;
}

const std::shared_ptr<QZTextField>& MenuButton::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = QZTextField::labelWithString("");
        m_titleLabel->setFont(Font(13));
        m_titleLabel->setEditable(false);
        m_titleLabel->setSelectable(false);
        m_titleLabel->setTextColor(NSColor::whiteColor());
    }
    return m_titleLabel;
}

void MenuButton::layout()
{
    QZFlipView::layout();
    auto bounds = this->bounds();
    imgView()->setFrame({ { kImageX, (bounds.size.height - kImageSize) / 2 }, { kImageSize, kImageSize } });
    // 32 + 22 + 7 puts the title at x 61. In a row 34 high the icon starts at y 6 and the title at
    // y 7. A row narrower than 61 gives the title zero width instead of a negative one.
    CGFloat titleX = kImageX + kImageSize + kTitleSpacing;
    titleLabel()->setFrame({ { titleX, (bounds.size.height - kTitleHeight) / 2 },
        { std::max<CGFloat>(0, bounds.size.width - titleX), kTitleHeight } });
}

void MenuButton::mouseDown(const NSEventRef& event)
{
    QZFlipView::mouseDown(event);
    // Acts on the press, not the release. Calling a copy lets the handler replace clickedHandler
    // without destroying the function that is running.
    if (auto handler = m_clickedHandler)
        handler(*this);
}

std::string MenuButton::accessibilityRole() const { return NSAccessibilityRowRole; }

std::string MenuButton::accessibilityTitle() const
{
    // Reads the member directly because a const method cannot call the accessor that creates the
    // label.
    return m_titleLabel ? m_titleLabel->stringValue() : std::string();
}
