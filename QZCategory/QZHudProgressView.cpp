/*
 * Turns a progress value into a percentage text and a drawing; the setters store values and
 * request a redraw, and drawRect paints from them.
 */
#include "QZHudProgressView.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"

#include <algorithm>
#include <cmath>
#include <numbers>

QZHudProgressView::QZHudProgressView(const NSRect& frame)
    : NSView(frame)
{
}

void QZHudProgressView::setStyle(QZHudStyle style)
{
    m_style = style;
    setNeedsDisplay(true);
}

void QZHudProgressView::setProgress(float progress)
{
    // NaN is caught first because clamp would pass it through.
    m_progress = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
    // Cut off, not rounded: 0.999 shows 99%.
    m_progressText = std::to_string(static_cast<int>(std::trunc(m_progress * 100.0f))) + "%";
    setNeedsDisplay(true);
}

void QZHudProgressView::drawRect(const NSRect& dirtyRect)
{
    NSView::drawRect(dirtyRect);
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;

    auto color = m_style == QZHudStyle::dark ? NSColor::whiteColor() : NSColor::blackColor();
    context->setStrokeColor(color->CGColorValue());
    context->setFillColor(color->CGColorValue());

    NSRect rect = bounds();
    NSPoint center { CGRectGetMidX(rect), CGRectGetMidY(rect) };
    CGFloat radius = rect.size.height / 2;

    auto ring = NSBezierPath::bezierPath();
    ring->setLineWidth(2);
    // At a height of 40 the ring has radius 18 and the pie 15, which leaves a gap between them.
    ring->appendBezierPathWithArcWithCenter(center, radius - 2, 0, 360);
    ring->stroke();

    // Angles in degrees; in flipped coordinates increasing angles turn clockwise, so -90 is twelve o'clock.
    auto pie = NSBezierPath::bezierPath();
    pie->setLineWidth(2);
    pie->setWindingRule(NSWindingRule::nonZero);
    // A progress of 0.25 sweeps from -90 to 0 degrees, twelve to three o'clock.
    pie->appendBezierPathWithArcWithCenter(center, radius - 5, -90, -90 + m_progress * 360.0);
    pie->lineToPoint(center);
    pie->lineToPoint({ center.x, center.y - (radius - 5) });
    pie->fill();
}
