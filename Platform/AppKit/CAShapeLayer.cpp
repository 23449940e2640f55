/*
 * Draws a layer's path over whatever the base layer draws: first the fill, then the stroke, so the
 * stroke covers the inner edge.
 */
#include "CAShapeLayer.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"

void CAShapeLayer::drawInContext(NSGraphicsContext& context)
{
    CALayer::drawInContext(context);
    if (!m_path || m_path->isEmpty())
        return;
    auto path = m_path->bezierPath();
    // Any rule string other than even-odd counts as non-zero.
    path->setWindingRule(m_fillRule == kCAFillRuleEvenOdd ? NSWindingRule::evenOdd : NSWindingRule::nonZero);
    if (m_fillColor && m_fillColor->alpha > 0) {
        NSColor::colorWithCGColor(*m_fillColor)->setFill();
        path->fill();
    }
    // With start 0.5 and end 0.5 nothing is stroked.
    if (m_strokeColor && m_strokeColor->alpha > 0 && m_lineWidth > 0 && m_strokeEnd > m_strokeStart) {
        NSColor::colorWithCGColor(*m_strokeColor)->setStroke();
        path->setLineWidth(m_lineWidth);
        path->stroke();
    }
}
