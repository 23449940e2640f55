/*
 * Holds one image view, added on creation and centred again on each layout pass whatever the
 * cell's size.
 */
#include "FileIconIconView.h"

#include "NSImageView.h"

namespace {

constexpr CGFloat kIconSize = 25;

} // namespace

std::shared_ptr<FileIconIconView> FileIconIconView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<FileIconIconView>(Passkey {}, frame);
    view->addSubview(view->iconView());
    return view;
}

FileIconIconView::FileIconIconView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSImageView>& FileIconIconView::iconView()
{
    if (!m_iconView) {
        m_iconView = makeObject<NSImageView>();
        m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_iconView;
}

void FileIconIconView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    // In a cell of 65 x 45 the picture's origin is (20, 10). A cell smaller than 25 points gives a
    // negative origin, so the picture stays centred and extends past the edges.
    iconView()->setFrame(
        { { (bounds.size.width - kIconSize) / 2, (bounds.size.height - kIconSize) / 2 }, { kIconSize, kIconSize } });
}
