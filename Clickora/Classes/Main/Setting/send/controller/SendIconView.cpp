/*
 * Draws a folder entry's icon in a table cell. Setting the entry fetches the workspace icon for
 * its expanded path and passes a 16 by 16 version to the image view, which layout keeps centred.
 * Instances come from withFrame, as the constructor's key type is private.
 */
#include "SendIconView.h"

#include "MenuImage.h"
#include "NSImageView.h"
#include "NSWorkspace.h"

namespace {

constexpr CGFloat kIconSize = 30;

} // namespace

const std::string& SendIconView::identifier()
{
    static const std::string name = "SendIconView";
    return name;
}

std::shared_ptr<SendIconView> SendIconView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<SendIconView>(Passkey {}, frame);
    view->addSubview(view->iconView());
    return view;
}

SendIconView::SendIconView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

void SendIconView::setModel(PathModelRef model)
{
    m_model = std::move(model);
    // A null entry is stored, but the picture shown before stays.
    if (!m_model)
        return;
    auto icon = NSWorkspace::sharedWorkspace()->iconForFile(m_model->expandedPath());
    auto redrawn = redrawnImage(icon, { 16, 16 });
    iconView()->setImage(redrawn ? redrawn : icon);
}

const std::shared_ptr<NSImageView>& SendIconView::iconView()
{
    if (!m_iconView) {
        m_iconView = makeObject<NSImageView>();
        // The 16-point picture has to be scaled up to fill the 30-point view.
        m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_iconView;
}

void SendIconView::layout()
{
    NSView::layout();
    auto bounds = this->bounds();
    // A cell 50 by 32 puts the icon at x 10, y 1. In a cell smaller than the icon the offsets turn
    // negative, which keeps it centred.
    iconView()->setFrame(
        { { (bounds.size.width - kIconSize) / 2, (bounds.size.height - kIconSize) / 2 }, { kIconSize, kIconSize } });
}
