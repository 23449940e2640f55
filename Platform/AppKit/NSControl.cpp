/*
 * Forwards a control's value and text settings to its cell and marks the view for redisplay, and
 * turns a press and release into a click. mouseDown starts tracking; mouseUp ends it and calls
 * controlWasClicked when the release falls inside. Disabling the control in between cancels the
 * tracking. A change of font, control size or cell also asks the superview to lay out again.
 */
#include "NSControl.h"

#include "NSApplication.h"
#include "NSEvent.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

std::vector<NSControl::HitTestFilter>& hitTestFilters()
{
    // A function-local static exists from its first use, so filters can be added even during
    // static initialisation.
    static std::vector<NSControl::HitTestFilter> filters;
    return filters;
}

} // namespace

NSControl::NSControl(const NSRect& frame)
    : NSView(frame)
    , m_cell(std::make_shared<NSCell>())
{
}

bool NSControl::sendAction(const std::optional<std::string>& action, const std::shared_ptr<NSObject>& target)
{
    if (!action || action->empty())
        return false;
    return NSApplication::sharedApplication()->sendAction(*action, target, shared_from_this());
}

void NSControl::setEnabled(bool enabled)
{
    m_cell->setEnabled(enabled);
    // A press under way is dropped, so its mouseUp passes on to NSView and no click follows.
    if (!enabled)
        m_tracking = m_highlighted = false;
    setNeedsDisplay(true);
}

void NSControl::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay(true);
}

void NSControl::setObjectValue(Value value)
{
    m_cell->setObjectValue(std::move(value));
    setNeedsDisplay(true);
}

std::string NSControl::stringValue() const
{
    // Reads through the virtual objectValue, so a subclass that keeps its value elsewhere still
    // gets the cell's conversion; the numeric readers do the same.
    NSCell probe;
    probe.setObjectValue(objectValue());
    return probe.stringValue();
}

long NSControl::integerValue() const
{
    NSCell probe;
    probe.setObjectValue(objectValue());
    return probe.integerValue();
}

double NSControl::doubleValue() const
{
    NSCell probe;
    probe.setObjectValue(objectValue());
    return probe.doubleValue();
}

void NSControl::setFont(std::shared_ptr<NSFont> font)
{
    m_cell->setFont(std::move(font));
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSControl::setAlignment(NSTextAlignment alignment)
{
    m_cell->setAlignment(alignment);
    setNeedsDisplay(true);
}

void NSControl::setLineBreakMode(NSLineBreakMode mode)
{
    m_cell->setLineBreakMode(mode);
    setNeedsDisplay(true);
}

void NSControl::setLineSpacing(CGFloat spacing)
{
    m_cell->setLineSpacing(spacing);
    setNeedsDisplay(true);
}

void NSControl::setControlSize(NSControlSize size)
{
    m_cell->setControlSize(size);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

void NSControl::setCell(std::shared_ptr<NSCell> cell)
{
    if (!cell)
        return;
    // Value, font and enabled state live on the cell, so those of the new cell replace the current
    // ones.
    m_cell = std::move(cell);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}

NSSize NSControl::sizeThatFits(NSSize proposed) const { return m_cell->cellSizeForBounds({ { 0, 0 }, proposed }); }

void NSControl::sizeToFit()
{
    constexpr CGFloat unlimited = std::numeric_limits<CGFloat>::max();
    setFrameSize(sizeThatFits({ unlimited, unlimited }));
}

void NSControl::invalidateIntrinsicContentSize()
{
    if (auto parent = superview())
        parent->setNeedsLayout(true);
}

void NSControl::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    if (!isEnabled() || !tracksMouse()) {
        NSView::mouseDown(event);
        return;
    }
    m_tracking = true;
    setHighlighted(true);
}

void NSControl::mouseUp(const std::shared_ptr<NSEvent>& event)
{
    if (!m_tracking) {
        NSView::mouseUp(event);
        return;
    }
    // Tracking and highlight are cleared before the click is reported, so controlWasClicked finds
    // the control at rest.
    m_tracking = false;
    setHighlighted(false);
    NSPoint point = event ? convertPointFromView(event->locationInWindow(), nullptr) : NSPoint {};
    // Enabled is read again because the cell may have been disabled or replaced during the press.
    if (isEnabled() && CGRectContainsPoint(bounds(), point))
        controlWasClicked();
}

void NSControl::drawRect(const NSRect&) { m_cell->drawWithFrame(bounds(), *this); }

void NSControl::addHitTestFilter(HitTestFilter filter)
{
    auto& filters = hitTestFilters();
    // A null filter is ignored, and adding the same function twice keeps one entry.
    if (filter && std::find(filters.begin(), filters.end(), filter) == filters.end())
        filters.push_back(filter);
}

std::shared_ptr<NSView> NSControl::hitTest(NSPoint point)
{
    for (auto filter : hitTestFilters()) {
        if (filter(*this))
            return nullptr;
    }
    return NSView::hitTest(point);
}
