/*
 * Turns a list of button types into subviews, sizes the row to fit them and carries out their
 * clicks on the window. A new list goes through addBtns, which replaces the buttons; layout then
 * places whichever buttons are present. The row is the target of its buttons, so a click arrives
 * in opreateButtonClicked, which acts on the button's current type. That type also records the
 * full-screen state: one button switches between fullScreen and exitFullScreen, after a click or
 * once the row is found in a full-screen window.
 */
#include "QZWindowOperateView.h"

#include "DispatchQueue.h"
#include "DispatchTime.h"
#include "NSTrackingArea.h"
#include "NSWindow.h"
#include "QZWindowButton.h"
#include "Selector.h"

#include <algorithm>

namespace {

constexpr CGFloat kButtonSpacing = 7.5;
constexpr CGFloat kRowHeight = 15;
constexpr double kTypeChangeDelay = 0.2;
constexpr double kFullScreenCheckDelay = 0.5;

} // namespace

std::shared_ptr<QZWindowOperateView> QZWindowOperateView::withButtonTypes(std::vector<QZWindowButtonType> types)
{
    // Two steps, because addBtns calls shared_from_this, which works only once a shared_ptr owns
    // the row; the constructor could not call it.
    auto row = std::make_shared<QZWindowOperateView>(Passkey {}, std::move(types));
    row->addBtns();
    return row;
}

QZWindowOperateView::QZWindowOperateView(const NSRect& frame)
    : NSView(frame)
{
}

QZWindowOperateView::QZWindowOperateView(Passkey, std::vector<QZWindowButtonType> types)
    : NSView(NSRect {})
    , m_buttonTypes(std::move(types))
{
}

const SelectorTable* QZWindowOperateView::selectorTable() const
{
    static const SelectorTable table(NSView::selectorTable(),
        { SelectorTable::action("opreateButtonClicked:", &QZWindowOperateView::opreateButtonClicked) });
    return &table;
}

void QZWindowOperateView::setButtonTypes(std::optional<std::vector<QZWindowButtonType>> types)
{
    m_buttonTypes = std::move(types);
    addBtns();
}

std::shared_ptr<QZWindowButton> QZWindowOperateView::button(QZWindowButtonType type) const
{
    // Compares the current type, not the one in the list: after the switch to exitFullScreen,
    // asking for fullScreen finds nothing.
    for (auto& view : subviews()) {
        if (auto button = std::dynamic_pointer_cast<QZWindowButton>(view); button && button->buttonType() == type)
            return button;
    }
    return nullptr;
}

void QZWindowOperateView::addBtns()
{
    // Iterates over a copy, as each removal changes the row's own list of subviews.
    auto old = subviews();
    for (auto& view : old)
        view->removeFromSuperview();
    if (!m_buttonTypes)
        return;
    auto self = shared_from_this();
    for (auto type : *m_buttonTypes) {
        // Not built from the list: the fullScreen button becomes this type later through
        // setButtonType.
        if (type == QZWindowButtonType::exitFullScreen)
            continue;
        auto button = makeObject<QZWindowButton>(type);
        // The row tracks the pointer and sets the hover of all buttons together, so they must not
        // track it themselves.
        button->setIgnoreMouseHover(true);
        button->setTarget(self);
        // Must match the name registered in selectorTable letter for letter, spelling included.
        button->setAction("opreateButtonClicked:");
        addSubview(button);
    }
    // Entries that make no button still take their place; an empty list gives an empty row.
    CGFloat count = CGFloat(m_buttonTypes->size());
    // The last button has no gap after it: three types give 3 * 20.5 - 7.5 = 54. An empty list
    // would give -7.5, hence the floor of 0.
    CGFloat width = std::max<CGFloat>(0, count * (m_buttonWH + kButtonSpacing) - kButtonSpacing);
    setFrame({ frame().origin, { width, kRowHeight } });
    setNeedsLayout(true);
}

void QZWindowOperateView::layout()
{
    NSView::layout();
    // Centres the buttons: in the 15-point row y is 1, and x runs 0, 20.5, 41.
    CGFloat y = (bounds().size.height - m_buttonWH) / 2;
    CGFloat x = 0;
    for (auto& view : subviews()) {
        if (!std::dynamic_pointer_cast<QZWindowButton>(view))
            continue;
        view->setFrame({ { x, y }, { m_buttonWH, m_buttonWH } });
        x += m_buttonWH + kButtonSpacing;
    }
}

void QZWindowOperateView::updateTrackingAreas()
{
    NSView::updateTrackingAreas();
    // The old areas go first, so repeated calls leave one area matching the present bounds instead
    // of piling them up.
    auto areas = trackingAreas();
    for (auto& area : areas)
        removeTrackingArea(area);
    auto self = std::static_pointer_cast<NSResponder>(shared_from_this());
    addTrackingArea(
        makeObject<NSTrackingArea>(bounds(), NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways, self));
}

void QZWindowOperateView::setHoverOfButtons(bool hover)
{
    for (auto& view : subviews()) {
        if (auto button = std::dynamic_pointer_cast<QZWindowButton>(view))
            button->setIsHover(hover);
    }
}

void QZWindowOperateView::mouseEntered(const std::shared_ptr<NSEvent>&) { setHoverOfButtons(true); }

void QZWindowOperateView::mouseExited(const std::shared_ptr<NSEvent>&) { setHoverOfButtons(false); }

void QZWindowOperateView::opreateButtonClicked(const NSObjectRef& sender)
{
    auto button = std::dynamic_pointer_cast<QZWindowButton>(sender);
    if (!button)
        return;
    QZWindowButtonType type = button->buttonType();
    auto window = this->window();
    // The block holds the button itself, so it stays alive for the delay even if the row is
    // rebuilt meanwhile. m_buttonTypes is left alone, so a rebuild starts from fullScreen again.
    auto later = [button](QZWindowButtonType newType) {
        DispatchQueue::main()->asyncAfter(
            DispatchTime::now() + kTypeChangeDelay, [button, newType] { button->setButtonType(newType); });
    };
    switch (type) {
    case QZWindowButtonType::close:
        if (window)
            window->performClose(button);
        break;
    case QZWindowButtonType::miniaturize:
        if (window)
            window->performMiniaturize(button);
        break;
    case QZWindowButtonType::fullScreen:
        if (window)
            window->toggleFullScreen(button);
        later(QZWindowButtonType::exitFullScreen);
        break;
    case QZWindowButtonType::exitFullScreen:
        if (window)
            window->toggleFullScreen(button);
        later(QZWindowButtonType::fullScreen);
        break;
    }
    setHoverOfButtons(false);
    // The handler gets the type that was clicked, read before the delayed switch: fullScreen when
    // entering full screen.
    if (m_operateHandler)
        m_operateHandler(type);
}

void QZWindowOperateView::viewDidMoveToWindow()
{
    NSView::viewDidMoveToWindow();
    auto self = std::static_pointer_cast<QZWindowOperateView>(shared_from_this());
    // The window is read when the block runs, not now, so a row taken out of its window in between
    // does nothing. If a click has already switched the button, the lookup finds no fullScreen
    // button and nothing changes.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + kFullScreenCheckDelay, [self] {
        auto window = self->window();
        if (!window || !(window->styleMask() & NSWindowStyleMaskFullScreen))
            return;
        if (auto button = self->button(QZWindowButtonType::fullScreen))
            button->setButtonType(QZWindowButtonType::exitFullScreen);
    });
}
