/*
 * Builds and lays out one card. The subviews are made on first access, so setModel can fill them
 * before or after viewDidLoad adds them to the view. Every new record requests a layout pass,
 * because viewDidLayout derives the labels' sizes and the text block's position from the current
 * text.
 */
#include "FreeAppItem.h"

#include "FontMacro.h"
#include "NSControl+Extensions.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSTextField.h"
#include "NSView+Frame.h"
#include "QZFlipView.h"

#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kIconSize = 50;
constexpr CGFloat kIconX = 20;
constexpr CGFloat kNameGap = 15;
constexpr CGFloat kDescGap = 10;
constexpr CGFloat kRightMargin = 30;

} // namespace

// Both fonts are also what FreeAppsViewController::itemSize measures with, so a change here alters
// the card heights too.
const std::shared_ptr<NSFont>& FreeAppNameFont()
{
    static const auto font = Font(13);
    return font;
}

const std::shared_ptr<NSFont>& FreeAppDescFont()
{
    static const auto font = Font(11);
    return font;
}

const std::string& FreeAppItem::identifier()
{
    static const std::string identifier = "FreeAppItemID";
    return identifier;
}

void FreeAppItem::setModel(FreeAppModelRef model)
{
    m_model = std::move(model);
    iconView()->setImage(m_model ? NSImage::imageNamed(m_model->icon) : nullptr);
    nameLabel()->setStringValue(m_model ? m_model->name : "");
    descLabel()->setStringValue(m_model ? m_model->desc : "");
    view()->setNeedsLayout(true);
}

const std::shared_ptr<NSImageView>& FreeAppItem::iconView()
{
    if (!m_iconView) {
        m_iconView = makeObject<NSImageView>();
        m_iconView->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    }
    return m_iconView;
}

const std::shared_ptr<NSTextField>& FreeAppItem::nameLabel()
{
    if (!m_nameLabel) {
        m_nameLabel = NSTextField::labelWithString("");
        m_nameLabel->setFont(FreeAppNameFont());
    }
    return m_nameLabel;
}

const std::shared_ptr<NSTextField>& FreeAppItem::descLabel()
{
    if (!m_descLabel) {
        m_descLabel = NSTextField::wrappingLabelWithString("");
        m_descLabel->setFont(FreeAppDescFont());
        // A click on the text selects the card, not the text.
        m_descLabel->setSelectable(false);
    }
    return m_descLabel;
}

void FreeAppItem::loadView() { setView(makeObject<QZFlipView>()); }

void FreeAppItem::viewDidLoad()
{
    NSCollectionViewItem::viewDidLoad();
    view()->addSubview(iconView());
    view()->addSubview(nameLabel());
    view()->addSubview(descLabel());
}

void FreeAppItem::viewDidLayout()
{
    NSCollectionViewItem::viewDidLayout();
    auto size = view()->bounds().size;
    iconView()->setFrame({ { kIconX, (size.height - kIconSize) / 2 }, { kIconSize, kIconSize } });
    // The name's room is what is left after logo, gap and margin: a card 610 wide gives 610 - 70 -
    // 15 - 30 = 495.
    CGFloat textWidth = std::max<CGFloat>(0, size.width - maxX(*iconView()) - kNameGap - kRightMargin);
    // A name longer than the card is cut at its edge.
    fitSize(*nameLabel(), std::numeric_limits<CGFloat>::max());
    setWidth(*nameLabel(), std::min(width(*nameLabel()), textWidth));
    // On a card 610 wide this is 510, the kDescWidth that itemSize wraps at. The two must stay
    // equal, or the description takes more lines than the card's height allows for.
    fitSize(*descLabel(), std::max<CGFloat>(0, size.width - maxX(*iconView()) - kRightMargin));
    CGFloat nameHeight = height(*nameLabel());
    CGFloat descHeight = height(*descLabel());
    // Centres name, gap and description as one block. With heights 16 and 28 in a card 74 high,
    // the name starts at (74 - 16 - 28 - 10) / 2 = 10.
    setOrigin(*nameLabel(), { maxX(*iconView()) + kNameGap, (size.height - nameHeight - descHeight - kDescGap) * 0.5 });
    setOrigin(*descLabel(), { x(*nameLabel()), maxY(*nameLabel()) + kDescGap });
}
