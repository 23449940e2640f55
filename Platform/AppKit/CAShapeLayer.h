#pragma once

#include "CALayer.h"
#include "CGPath.h"

#include <string>

using CAShapeLayerFillRule = std::string;
inline const CAShapeLayerFillRule kCAFillRuleNonZero = "non-zero";
inline const CAShapeLayerFillRule kCAFillRuleEvenOdd = "even-odd";

// A layer that fills and strokes a path in its own coordinates. Fill opaque black and no stroke by default,
// as on the platform. Only the whole stroke is drawn (a partial strokeStart/End draws none when end <= start).
class CAShapeLayer : public CALayer {
public:
    static std::shared_ptr<CAShapeLayer> layer() { return makeObject<CAShapeLayer>(); }

    const CGPathRef& path() const { return m_path; }
    void setPath(CGPathRef path) { m_path = std::move(path); }
    const std::optional<CGColor>& fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<CGColor> color) { m_fillColor = color; }
    const std::optional<CGColor>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<CGColor> color) { m_strokeColor = color; }
    CGFloat lineWidth() const { return m_lineWidth; }
    void setLineWidth(CGFloat width) { m_lineWidth = width; }
    const CAShapeLayerFillRule& fillRule() const { return m_fillRule; }
    void setFillRule(CAShapeLayerFillRule rule) { m_fillRule = std::move(rule); }
    CGFloat strokeStart() const { return m_strokeStart; }
    void setStrokeStart(CGFloat start) { m_strokeStart = start; }
    CGFloat strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(CGFloat end) { m_strokeEnd = end; }

    void drawInContext(NSGraphicsContext&) override;

private:
    CGPathRef m_path;
    std::optional<CGColor> m_fillColor { CGColor { 0, 0, 0, 1 } };
    std::optional<CGColor> m_strokeColor;
    CGFloat m_lineWidth { 1 };
    CAShapeLayerFillRule m_fillRule { kCAFillRuleNonZero };
    CGFloat m_strokeStart { 0 };
    CGFloat m_strokeEnd { 1 };
};
