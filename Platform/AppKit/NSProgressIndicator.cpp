/*
 * Keeps a value within a range and draws it as a bar or as a ring of spokes. The setters here
 * store their argument and ask for a redraw; a change to either bound goes through setDoubleValue,
 * which fits the value to the new range. drawRect reads that state and takes the determinate bar's
 * length from fraction().
 */
#include "NSProgressIndicator.h"

#include "NSBezierPath.h"
#include "NSColor.h"

#include <algorithm>
#include <cmath>

NSProgressIndicator::NSProgressIndicator(const NSRect& frame)
    : NSView(frame)
{
}

void NSProgressIndicator::setStyle(NSProgressIndicatorStyle style)
{
    m_style = style;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setIndeterminate(bool indeterminate)
{
    m_indeterminate = indeterminate;
    setNeedsDisplay(true);
}

void NSProgressIndicator::setMinValue(double value)
{
    m_minValue = value;
    // Fits the current value to the new bound and redraws. With a value of 0, a minimum of 20
    // moves it to 20, and lowering the minimum again does not bring the 0 back.
    setDoubleValue(m_doubleValue);
}

void NSProgressIndicator::setMaxValue(double value)
{
    m_maxValue = value;
    setDoubleValue(m_doubleValue);
}

void NSProgressIndicator::setDoubleValue(double value)
{
    // NaN compares false with both bounds, so the clamp would let it through into the drawing
    // arithmetic.
    if (std::isnan(value))
        value = m_minValue;
    // The bounds are sorted because std::clamp requires low <= high, and setting them one at a
    // time can leave them reversed, such as a minimum of 200 while the maximum is still 100.
    m_doubleValue = std::clamp(value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
    setNeedsDisplay(true);
}

double NSProgressIndicator::fraction() const
{
    // An empty or reversed range reads as no progress, which also avoids dividing by zero.
    if (m_maxValue <= m_minValue)
        return 0;
    return (m_doubleValue - m_minValue) / (m_maxValue - m_minValue);
}

void NSProgressIndicator::startAnimation(const std::shared_ptr<NSObject>&)
{
    m_animating = true;
    setNeedsDisplay(true);
}

void NSProgressIndicator::stopAnimation(const std::shared_ptr<NSObject>&)
{
    m_animating = false;
    setNeedsDisplay(true);
}

void NSProgressIndicator::drawRect(const NSRect&)
{
    // A determinate bar is still drawn when stopped, since its length carries information.
    if (!m_animating && !m_displayedWhenStopped && (m_indeterminate || m_style == NSProgressIndicatorStyle::spinning))
        return;
    NSRect rect = bounds();
    if (m_style == NSProgressIndicatorStyle::spinning) {
        CGFloat side = std::min(rect.size.width, rect.size.height);
        NSPoint centre { CGRectGetMidX(rect), CGRectGetMidY(rect) };
        // Spokes sit 45 degrees apart, with alpha rising from 0.3 to 0.86. The angles do not
        // depend on time, so each redraw gives the same picture.
        for (int spoke = 0; spoke < 8; ++spoke) {
            double angle = spoke * M_PI / 4;
            auto path = NSBezierPath::bezierPath();
            path->setLineWidth(std::max(1.0, side / 10));
            path->setLineCapStyle(NSLineCapStyle::round);
            path->moveToPoint({ centre.x + std::cos(angle) * side * 0.22, centre.y + std::sin(angle) * side * 0.22 });
            path->lineToPoint({ centre.x + std::cos(angle) * side * 0.45, centre.y + std::sin(angle) * side * 0.45 });
            NSColor::colorWithWhite(0.4, 0.3 + 0.08 * spoke)->setStroke();
            path->stroke();
        }
        return;
    }
    // At most 6 points high and centred: in a view 20 high the track starts 7 above the origin.
    CGFloat height = std::min(rect.size.height, 6.0);
    NSRect track { { rect.origin.x, rect.origin.y + (rect.size.height - height) / 2 }, { rect.size.width, height } };
    NSColor::colorWithWhite(0.5, 0.25)->setFill();
    NSBezierPath::bezierPathWithRoundedRect(track, height / 2, height / 2)->fill();
    NSRect bar = track;
    // Indeterminate shows a fixed 30% stub. For a track 200 wide that is 60, while a value of 25
    // in 0 to 100 gives 50.
    bar.size.width = m_indeterminate ? track.size.width * 0.3 : track.size.width * fraction();
    if (bar.size.width <= 0)
        return;
    NSColor::controlAccentColor()->setFill();
    NSBezierPath::bezierPathWithRoundedRect(bar, height / 2, height / 2)->fill();
}
