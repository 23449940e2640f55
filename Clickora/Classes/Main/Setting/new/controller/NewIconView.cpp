/*
 * Builds a table cell around one image view, which is made on first use, added by the factory and
 * kept centred at a fixed size on each layout pass.
 */
#include "NewIconView.h"

#include "NSImageView.h"

namespace {

constexpr CGFloat kIconSize = 25;

} // namespace

const std::string& NewIconView::identifier()
{
    static const std::string name = "NewIconView";
    return name;
}

std::shared_ptr<NewIconView> NewIconView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<NewIconView>(Passkey {}, frame);
    view->addSubview(view->iconView());
    return view;
}

NewIconView::NewIconView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSImageView>& NewIconView::iconView()
{
    if (!m_iconView) {
        m_iconView = makeObject<NSImageView>();
        m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_iconView;
}

void NewIconView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    // In a cell 65 wide and 32 high the icon sits at x 20, y 3.5; a cell lower than the icon gives
    // a negative y.
    iconView()->setFrame(
        { { (bounds.size.width - kIconSize) / 2, (bounds.size.height - kIconSize) / 2 }, { kIconSize, kIconSize } });
}
