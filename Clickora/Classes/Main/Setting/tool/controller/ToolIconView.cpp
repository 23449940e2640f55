/*
 * Shows a tool's icon in an image view of fixed size, filled when the model is set and centred at
 * each layout.
 */
#include "ToolIconView.h"

#include "NSImage.h"
#include "NSImageView.h"

namespace {

constexpr CGFloat kIconSize = 20;

} // namespace

std::shared_ptr<ToolIconView> ToolIconView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<ToolIconView>(Passkey {}, frame);
    view->addSubview(view->iconView());
    return view;
}

ToolIconView::ToolIconView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSImageView>& ToolIconView::iconView()
{
    if (!m_iconView) {
        m_iconView = makeObject<NSImageView>();
        // Larger and smaller icons alike are scaled to the square without distortion.
        m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_iconView;
}

void ToolIconView::setModel(ToolModelRef model)
{
    m_model = std::move(model);
    // A null model clears the image, so the previous tool's icon does not stay.
    iconView()->setImage(m_model ? m_model->iconImage() : nullptr);
}

void ToolIconView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    // In a cell 60 points wide and 30 high, the icon's origin is (20, 5).
    iconView()->setFrame(
        { { (bounds.size.width - kIconSize) / 2, (bounds.size.height - kIconSize) / 2 }, { kIconSize, kIconSize } });
}
