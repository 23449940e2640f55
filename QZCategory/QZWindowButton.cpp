/*
 * Draws and runs a round title-bar button whose type selects its colours, glyph and accessibility
 * title. Window notifications set the active and full-screen state, tracking areas set the hover
 * state, and each change asks for a redraw, where drawRect combines them. A click sends the
 * control's action on mouse up if the button is enabled. The button must be owned by a shared_ptr,
 * since observers, tracking areas and actions use shared_from_this.
 */
#include "QZWindowButton.h"

#include "NSAccessibility.h"
#include "NSApplication.h"
#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSEvent.h"
#include "NSGradient.h"
#include "NSGraphicsContext.h"
#include "NSNotificationCenter.h"
#include "NSTrackingArea.h"
#include "NSWindow.h"
#include "QZWindowOperateView.h"
#include "Selector.h"

namespace {

// Components run from 0 to 255; m_RGBA divides them by 255 when a colour is made, while alpha is
// already 0 to 1.
struct RGB {
    CGFloat red, green, blue;
};

struct ButtonColors {
    RGB gradientStart;
    RGB gradientEnd;
    RGB outline;
    RGB glyph;
};

ButtonColors colorsForType(QZWindowButtonType type)
{
    switch (type) {
    case QZWindowButtonType::close:
        return { { 255, 95, 86 }, { 255, 99, 91 }, { 226, 62, 55 }, { 77, 0, 0 } };
    case QZWindowButtonType::miniaturize:
        return { { 255, 189, 46 }, { 255, 197, 47 }, { 223, 157, 24 }, { 153, 88, 1 } };
    // Both full-screen types leave the switch and share the green set returned below it.
    case QZWindowButtonType::fullScreen:
    case QZWindowButtonType::exitFullScreen:
        break;
    }
    return { { 39, 201, 63 }, { 39, 208, 65 }, { 46, 176, 60 }, { 1, 100, 0 } };
}

constexpr NSTrackingAreaOptions kHoverTrackingOptions = NSTrackingMouseEnteredAndExited | NSTrackingActiveAlways;

} // namespace

QZWindowButton::QZWindowButton(const NSRect& frame)
    : NSControl(frame)
    , m_RGBA([](CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
        return NSColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, alpha);
    })
{
}

// The frame is empty, so the button needs a size from its owner before it can be seen.
QZWindowButton::QZWindowButton(QZWindowButtonType type)
    : QZWindowButton(NSRect {})
{
    m_buttonType = type;
}

QZWindowButton::~QZWindowButton() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

const SelectorTable* QZWindowButton::selectorTable() const
{
    // One table serves all buttons and falls back to the NSControl table. The names must match the
    // strings passed to addObserver in viewDidMoveToWindow.
    static const SelectorTable table(NSControl::selectorTable(),
        {
            SelectorTable::action("windowDidBecomeActive:", &QZWindowButton::windowDidBecomeActive),
            SelectorTable::action("windowDidResignActive:", &QZWindowButton::windowDidResignActive),
            SelectorTable::action("windowDidFullScreen:", &QZWindowButton::windowDidFullScreen),
            SelectorTable::action("windowDidExitFullScreen:", &QZWindowButton::windowDidExitFullScreen),
        });
    return &table;
}

void QZWindowButton::setButtonType(QZWindowButtonType type)
{
    m_buttonType = type;
    // The hover state belongs to the old look, so the new type starts without its glyph until
    // hover is set again.
    setIsHover(false);
    setNeedsDisplay(true);
}

void QZWindowButton::setIgnoreMouseHover(bool ignore)
{
    m_ignoreMouseHover = ignore;
    // Rebuilding at once makes the flag take effect now instead of at the next tracking update.
    updateTrackingAreas();
}

void QZWindowButton::setIsActive(bool active)
{
    m_isActive = active;
    setNeedsDisplay(true);
}

void QZWindowButton::setIsHover(bool hover)
{
    m_isHover = hover;
    setNeedsDisplay(true);
}

void QZWindowButton::viewDidMoveToWindow()
{
    NSControl::viewDidMoveToWindow();
    auto center = NSNotificationCenter::defaultCenter();
    // Dropping the old registrations first stops the button from following a window it has left,
    // and from being registered twice. With no new window it ends up observing nothing.
    center->removeObserver(this);
    auto window = this->window();
    if (!window)
        return;
    // The current key state is not read: the button stays inactive until its window next becomes key.
    auto self = shared_from_this();
    center->addObserver(self, "windowDidBecomeActive:", NSWindowDidBecomeKeyNotification, window);
    center->addObserver(self, "windowDidResignActive:", NSWindowDidResignKeyNotification, window);
    center->addObserver(self, "windowDidFullScreen:", NSWindowDidEnterFullScreenNotification, window);
    center->addObserver(self, "windowDidExitFullScreen:", NSWindowDidExitFullScreenNotification, window);
}

void QZWindowButton::windowDidBecomeActive(const NSObjectRef&) { setIsActive(true); }

void QZWindowButton::windowDidResignActive(const NSObjectRef&) { setIsActive(false); }

void QZWindowButton::windowDidFullScreen(const NSObjectRef&)
{
    setIsWindowFullScreen(true);
    setNeedsDisplay(true);
    // Only the miniaturize button is disabled in full screen; mouseUp then sends no action, and
    // drawRect shows it grey without a glyph. Leaving full screen enables it again.
    if (m_buttonType == QZWindowButtonType::miniaturize)
        setEnabled(false);
}

void QZWindowButton::windowDidExitFullScreen(const NSObjectRef&)
{
    setIsWindowFullScreen(false);
    setNeedsDisplay(true);
    if (m_buttonType == QZWindowButtonType::miniaturize)
        setEnabled(true);
}

void QZWindowButton::removeAllTrackingAreas()
{
    // The loop runs over a local list, so removing areas from the view does not disturb it.
    auto areas = trackingAreas();
    for (auto& area : areas)
        removeTrackingArea(area);
}

void QZWindowButton::updateTrackingAreas()
{
    NSControl::updateTrackingAreas();
    // An area is made with the bounds of the moment, so it is replaced on each update; keeping the
    // old ones would pile up areas with outdated bounds.
    removeAllTrackingAreas();
    if (m_ignoreMouseHover)
        return;
    auto self = std::static_pointer_cast<NSResponder>(shared_from_this());
    addTrackingArea(makeObject<NSTrackingArea>(bounds(), kHoverTrackingOptions, self));
}

void QZWindowButton::mouseEntered(const std::shared_ptr<NSEvent>& event)
{
    // Inside a QZWindowOperateView the button leaves its own hover state alone and passes the
    // event to the base class, so hover has to be set from outside through setIsHover.
    if (std::dynamic_pointer_cast<QZWindowOperateView>(superview())) {
        NSControl::mouseEntered(event);
        return;
    }
    setIsHover(true);
}

void QZWindowButton::mouseExited(const std::shared_ptr<NSEvent>& event)
{
    if (std::dynamic_pointer_cast<QZWindowOperateView>(superview())) {
        NSControl::mouseExited(event);
        return;
    }
    setIsHover(false);
}

void QZWindowButton::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    if (isEnabled()) {
        if (auto window = this->window())
            window->makeFirstResponder(std::static_pointer_cast<NSResponder>(shared_from_this()));
    }
    NSControl::mouseDown(event);
}

void QZWindowButton::mouseUp(const std::shared_ptr<NSEvent>& event)
{
    if (isEnabled() && action())
        NSApplication::sharedApplication()->sendAction(*action(), target(), shared_from_this());
    NSControl::mouseUp(event);
}

void QZWindowButton::drawRect(const NSRect& dirtyRect)
{
    NSControl::drawRect(dirtyRect);
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;

    ButtonColors colors = colorsForType(m_buttonType);
    // Grey needs both conditions: a hovered button shows its full colours even in an inactive
    // window.
    if (!m_isActive && !m_isHover) {
        colors.gradientStart = { 79, 83, 79 };
        colors.gradientEnd = { 75, 79, 75 };
        colors.outline = { 65, 65, 65 };
    }
    // This test comes after the inactive one because its greys must win, whether or not the window
    // is active or the button hovered.
    bool fullScreenMiniaturize = m_buttonType == QZWindowButtonType::miniaturize && m_isWindowFullScreen;
    if (fullScreenMiniaturize) {
        colors.gradientStart = { 94, 98, 94 };
        colors.gradientEnd = { 90, 94, 90 };
        colors.outline = { 80, 80, 80 };
    }
    auto color = [this](const RGB& rgb) { return m_RGBA(rgb.red, rgb.green, rgb.blue, 1); };

    CGFloat w = bounds().size.width, h = bounds().size.height;
    // Half a point of inset keeps the outline inside the view: at width 12 the oval spans 0.5 to
    // 11.5, and the 0.5-wide stroke reaches 0.25 beyond it on each side.
    auto oval = NSBezierPath::bezierPathWithOvalInRect({ { 0.5, 0.5 }, { w - 1, h - 1 } });
    if (auto gradient = NSGradient::create(color(colors.gradientStart), color(colors.gradientEnd)))
        gradient->drawInBezierPath(*oval, NSPoint { 0, 0 });
    color(colors.outline)->setStroke();
    oval->setLineWidth(0.5);
    oval->stroke();

    if (!m_isHover || fullScreenMiniaturize)
        return;
    auto glyph = color(colors.glyph);
    glyph->setStroke();
    glyph->setFill();
    auto path = NSBezierPath::bezierPath();
    switch (m_buttonType) {
    case QZWindowButtonType::close:
        path->moveToPoint({ 0.3 * w, 0.3 * h });
        path->lineToPoint({ 0.7 * w, 0.7 * h });
        path->moveToPoint({ 0.7 * w, 0.3 * h });
        path->lineToPoint({ 0.3 * w, 0.7 * h });
        path->setLineWidth(1.0);
        path->stroke();
        break;
    case QZWindowButtonType::miniaturize:
        // Without antialiasing the horizontal bar keeps hard edges. The setting belongs to the
        // context, so it is turned back on for the drawing that follows.
        context->setShouldAntialias(false);
        path->moveToPoint({ 0.2 * w, 0.5 * h });
        path->lineToPoint({ 0.8 * w, 0.5 * h });
        path->setLineWidth(2.0);
        path->stroke();
        context->setShouldAntialias(true);
        break;
    case QZWindowButtonType::fullScreen:
        // Two filled triangles with their right angles at opposite outer corners. At 12 by 12 the
        // first is (3, 9), (3, 4), (8, 9), and the second, (9, 3), (9, 8), (4, 3), is the first
        // turned by half a circle about the centre.
        path->moveToPoint({ 0.25 * w, 0.75 * h });
        path->lineToPoint({ 0.25 * w, h / 3 });
        path->lineToPoint({ 2 * w / 3, 0.75 * h });
        path->closePath();
        path->moveToPoint({ 0.75 * w, 0.25 * h });
        path->lineToPoint({ 0.75 * w, 2 * h / 3 });
        path->lineToPoint({ w / 3, 0.25 * h });
        path->closePath();
        path->fill();
        break;
    case QZWindowButtonType::exitFullScreen:
        // Here the right angles face each other near the centre. At 100 by 100 they lie at (48,
        // 52) and (52, 48), which leaves a gap of 4 in each direction.
        path->moveToPoint({ 0.1 * w, 0.52 * h });
        path->lineToPoint({ 0.48 * w, 0.52 * h });
        path->lineToPoint({ 0.48 * w, 0.9 * h });
        path->closePath();
        path->moveToPoint({ 0.9 * w, 0.48 * h });
        path->lineToPoint({ 0.52 * w, 0.48 * h });
        path->lineToPoint({ 0.52 * w, 0.1 * h });
        path->closePath();
        path->fill();
        break;
    }
}

std::string QZWindowButton::accessibilityRole() const { return NSAccessibilityButtonRole; }

std::string QZWindowButton::accessibilityTitle() const
{
    switch (m_buttonType) {
    case QZWindowButtonType::close:
        return "close";
    case QZWindowButtonType::miniaturize:
        return "minimize";
    case QZWindowButtonType::fullScreen:
        return "full screen";
    case QZWindowButtonType::exitFullScreen:
        return "exit full screen";
    }
    // Reached only by a value outside the four enumerators handled above.
    return {};
}
