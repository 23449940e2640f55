/*
 * Shows an icon with a title to its right, both centred vertically. The two subviews are created
 * on first access and kept, so the factory, the layout and outside callers work on the same
 * objects.
 */
#include "TitleView.h"

#include "FontMacro.h"
#include "NSControl+Extensions.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSTextField.h"
#include "NSView+Frame.h"

#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kIconSize = 22;
constexpr CGFloat kTitleSpacing = 6;

} // namespace

std::shared_ptr<TitleView> TitleView::make(const std::string& image, const std::string& title)
{
    // The pass key is private to the class, so views come from this factory and have their
    // subviews attached before anyone sees them.
    auto view = std::make_shared<TitleView>(Passkey {});
    view->addSubview(view->iconView());
    view->addSubview(view->titleLabel());
    view->iconView()->setImage(NSImage::imageNamed(image));
    view->titleLabel()->setStringValue(title);
    return view;
}

TitleView::TitleView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSImageView>& TitleView::iconView()
{
    // Later calls return the same view, so changes made through this accessor last.
    if (!m_iconView) {
        m_iconView = makeObject<NSImageView>();
        m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_iconView;
}

const std::shared_ptr<NSTextField>& TitleView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = NSTextField::labelWithString("");
        m_titleLabel->setFont(MediumFont(13));
    }
    return m_titleLabel;
}

void TitleView::layout()
{
    NSView::layout();
    CGFloat height = bounds().size.height;
    // In a header 30 high the icon sits at y = 4, half of the 8 points left over.
    iconView()->setFrame({ { 0, (height - kIconSize) / 2 }, { kIconSize, kIconSize } });
    fitSize(*titleLabel(), std::numeric_limits<CGFloat>::max());
    // The icon must be placed first, since the title starts from its right edge: 22 + 6 = 28.
    setX(*titleLabel(), maxX(*iconView()) + kTitleSpacing);
    setCenterY(*titleLabel(), height / 2);
}
