/*
 * Dims its whole area except for one hole and shows a hint beside it, a hand with text in step 0
 * and an arrow with text afterwards. m_currentStep selects the hole's place and shape, while
 * nextStep swaps which hint pair is visible. Both pairs are built and positioned from the start,
 * so changing step needs a redraw but no new layout. Releasing the mouse drives the steps.
 */
#include "QZGuideMaskView.h"

#include "AppInfo.h"
#include "FontMacro.h"
#include "NSBezierPath.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSTextField.h"
#include "NSView+Frame.h"
#include "StringLocal.h"
#include "TextFormat.h"

#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kIconSize = 50;
constexpr CGFloat kHandTitleWidth = 290;
constexpr CGFloat kArrowTitleWidth = 600;
constexpr CGFloat kHoleCornerRadius = 15;

std::shared_ptr<NSTextField> hintLabel(const std::string& text, bool hidden)
{
    auto label = NSTextField::wrappingLabelWithString(text);
    label->setFont(Font(16));
    // Wrapping labels are selectable by default in AppKit, and a selectable label would take
    // clicks meant for the overlay.
    label->setSelectable(false);
    label->setHidden(hidden);
    return label;
}

std::shared_ptr<NSImageView> hintImage(const std::string& name, bool hidden)
{
    auto view = makeObject<NSImageView>();
    view->setImage(NSImage::imageNamed(name));
    view->setImageScaling(NSImageScaling::proportionallyUpOrDown);
    view->setHidden(hidden);
    return view;
}

void fitWithin(NSTextField& label, CGFloat width)
{
    // The height is left unbounded so that the text wraps at the given width and the label takes
    // the height it needs.
    label.setFrameSize(label.sizeThatFits({ width, std::numeric_limits<CGFloat>::max() }));
}

} // namespace

std::shared_ptr<QZGuideMaskView> QZGuideMaskView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<QZGuideMaskView>(Passkey {}, frame);
    // The hand pair starts visible and the arrow pair hidden, matching the initial step 0.
    view->addSubview(view->handTitle());
    view->addSubview(view->handImageView());
    view->addSubview(view->arrowTitle());
    view->addSubview(view->arrowImageView());
    return view;
}

QZGuideMaskView::QZGuideMaskView(Passkey, const NSRect& frame)
    : QZControl(frame)
{
}

const std::shared_ptr<NSTextField>& QZGuideMaskView::handTitle()
{
    if (!m_handTitle)
        m_handTitle = hintLabel(String::local("Guide content tips"), false);
    return m_handTitle;
}

const std::shared_ptr<NSImageView>& QZGuideMaskView::handImageView()
{
    if (!m_handImageView)
        m_handImageView = hintImage("guide_mask_hand_down", false);
    return m_handImageView;
}

const std::shared_ptr<NSTextField>& QZGuideMaskView::arrowTitle()
{
    if (!m_arrowTitle)
        m_arrowTitle = hintLabel(formatWith(String::local("Guide complete tips"), kApp_Name()), true);
    return m_arrowTitle;
}

const std::shared_ptr<NSImageView>& QZGuideMaskView::arrowImageView()
{
    if (!m_arrowImageView)
        m_arrowImageView = hintImage("guide_mask_right", true);
    return m_arrowImageView;
}

// Both drawing and callers get the hole from here. layout() repeats the same offsets as literals,
// so moving a hole means moving its hint too.
NSRect QZGuideMaskView::holeRect() const
{
    NSSize size = bounds().size;
    if (m_currentStep == 0)
        return { { (size.width - 200) / 2, size.height - 95 }, { 200, 60 } };
    // This hole's centre is 50 from the right edge and at height - 90, the height at which
    // layout() centres the arrow.
    return { { size.width - 90, size.height - 130 }, { 80, 80 } };
}

void QZGuideMaskView::drawRect(const NSRect&)
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    // The overlay's own layer: the clear fill punches through the dimming only, not the views beneath.
    context->beginTransparencyLayer();
    context->setFillColor({ 0, 0, 0, 0.6 });
    // Fills the full bounds and ignores the dirty rectangle, so the dimming and the hole are
    // redrawn together.
    context->fillRect(bounds());
    context->setCompositingOperation(NSCompositingOperation::clear);
    auto hole = m_currentStep == 0
        ? NSBezierPath::bezierPathWithRoundedRect(holeRect(), kHoleCornerRadius, kHoleCornerRadius)
        : NSBezierPath::bezierPathWithOvalInRect(holeRect());
    hole->fill();
    context->endTransparencyLayer();
}

void QZGuideMaskView::layout()
{
    QZControl::layout();
    NSSize size = bounds().size;
    auto& hand = handImageView();
    hand->setFrame({ { size.width / 2 + 50, size.height - 45 - kIconSize / 2 }, { kIconSize, kIconSize } });
    auto& handText = handTitle();
    // Size comes before position here and for the arrow text: setMaxY, setCenterY and setMaxX
    // place the label by its current size.
    fitWithin(*handText, kHandTitleWidth);
    setX(*handText, maxX(*hand));
    setMaxY(*handText, maxY(*hand));

    auto& arrow = arrowImageView();
    // The arrow's right edge is at width - 90, exactly the left edge of the second hole, and its
    // text ends where the arrow begins.
    arrow->setFrame({ { size.width - 90 - kIconSize, size.height - 90 - kIconSize / 2 }, { kIconSize, kIconSize } });
    auto& arrowText = arrowTitle();
    fitWithin(*arrowText, kArrowTitleWidth);
    setCenterY(*arrowText, centerY(*arrow));
    setMaxX(*arrowText, x(*arrow));
}

// Overridden without calling the base class, so a press does nothing and the release alone
// advances the guide.
void QZGuideMaskView::mouseDown(const NSEventRef&) { }

void QZGuideMaskView::mouseUp(const NSEventRef&) { nextStep(); }

void QZGuideMaskView::nextStep()
{
    if (m_currentStep != 0) {
        removeFromSuperview();
        return;
    }
    // The hole depends on this number, so the redraw requested below is what moves it on screen.
    m_currentStep = 1;
    handImageView()->setHidden(true);
    handTitle()->setHidden(true);
    arrowImageView()->setHidden(false);
    arrowTitle()->setHidden(false);
    setNeedsDisplay(true);
}
