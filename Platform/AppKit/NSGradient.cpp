/*
 * Paints colour ramps as cairo patterns in the current graphics context. The draw methods work out
 * the geometry and hand a new pattern, directly or through paint, to paintPattern, which adds the
 * stops and consumes it. Painting covers the whole clip, so a shape is made by clipping first,
 * inside a saved state that brings back the old clip and source.
 */
#include "NSGradient.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <numbers>

NSGradient::NSGradient(std::vector<std::shared_ptr<NSColor>> colors, std::vector<CGFloat> locations)
    : m_colors(std::move(colors))
    , m_locations(std::move(locations))
{
}

std::shared_ptr<NSGradient> NSGradient::create(
    std::vector<std::shared_ptr<NSColor>> colors, std::vector<CGFloat> locations)
{
    // Null colours go before the counts are compared: three colours with one null no longer match
    // three locations, so the two left are spread to 0 and 1.
    std::erase(colors, nullptr);
    if (colors.empty())
        return nullptr;
    if (locations.size() != colors.size()) {
        locations.clear();
        // Three colours get 0, 0.5 and 1. A single colour takes 0, which avoids dividing by zero.
        for (size_t i = 0; i < colors.size(); ++i)
            locations.push_back(colors.size() == 1 ? 0 : CGFloat(i) / CGFloat(colors.size() - 1));
    }
    // NaN is tested apart because clamp cannot order it.
    for (auto& location : locations)
        location = std::isnan(location) ? 0 : std::clamp(location, 0.0, 1.0);
    return std::make_shared<NSGradient>(std::move(colors), std::move(locations));
}

std::shared_ptr<NSGradient> NSGradient::create(std::shared_ptr<NSColor> starting, std::shared_ptr<NSColor> ending)
{
    // If one colour is null, the two locations no longer match and the other colour stands alone
    // at 0; if both are, the result is nullptr.
    return create(std::vector { std::move(starting), std::move(ending) }, { 0, 1 });
}

void NSGradient::paintPattern(NSGraphicsContext& context, cairo_pattern_t* pattern) const
{
    for (size_t i = 0; i < m_colors.size(); ++i) {
        CGColor color = m_colors[i]->CGColorValue();
        cairo_pattern_add_color_stop_rgba(pattern, m_locations[i], color.red, color.green, color.blue, color.alpha);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(context.cairo(), pattern);
    context.applyOperation();
    cairo_paint(context.cairo());
    // cairo_set_source took its own reference; this drops the creator's, so callers must not use
    // the pattern afterwards.
    cairo_pattern_destroy(pattern);
}

void NSGradient::paint(NSPoint start, NSPoint end) const
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    paintPattern(*context, cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
}

void NSGradient::drawFromPoint(NSPoint start, NSPoint end) const
{
    auto context = NSGraphicsContext::currentContext();
    if (!context)
        return;
    cairo_save(context->cairo());
    paint(start, end);
    cairo_restore(context->cairo());
}

void NSGradient::drawInRect(const NSRect& rect, CGFloat angle) const
{
    auto context = NSGraphicsContext::currentContext();
    CGRect r = CGRectStandardize(rect);
    if (!context || CGRectIsEmpty(r) || !std::isfinite(angle))
        return;
    CGFloat radians = angle * std::numbers::pi / 180;
    CGFloat dx = std::cos(radians), dy = std::sin(radians);
    // Half the rectangle's extent along the ramp's direction. A 200 × 100 rectangle gives 100 at
    // 0°, 50 at 90° and about 106 at 45°.
    CGFloat halfLength = std::abs(r.size.width / 2 * dx) + std::abs(r.size.height / 2 * dy);
    NSPoint center { CGRectGetMidX(r), CGRectGetMidY(r) };
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    // cairo_save does not cover the current path, so a leftover one would otherwise join the clip.
    cairo_new_path(cr);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr);
    paint({ center.x - dx * halfLength, center.y - dy * halfLength },
        { center.x + dx * halfLength, center.y + dy * halfLength });
    cairo_restore(cr);
}

void NSGradient::drawInBezierPath(const NSBezierPath& path, CGFloat angle) const
{
    auto context = NSGraphicsContext::currentContext();
    if (!context || path.isEmpty())
        return;
    context->saveGraphicsState();
    // The clip set inside drawInRect intersects with this one, leaving only the path's interior to
    // paint.
    path.addClip();
    drawInRect(path.bounds(), angle);
    context->restoreGraphicsState();
}

void NSGradient::drawInBezierPath(const NSBezierPath& path, NSPoint relativeCenterPosition) const
{
    auto context = NSGraphicsContext::currentContext();
    NSRect r = CGRectStandardize(path.bounds());
    if (!context || path.isEmpty() || CGRectIsEmpty(r) || !std::isfinite(relativeCenterPosition.x)
        || !std::isfinite(relativeCenterPosition.y))
        return;
    CGFloat halfWidth = r.size.width / 2, halfHeight = r.size.height / 2;
    NSPoint center { CGRectGetMidX(r) + std::clamp(relativeCenterPosition.x, -1.0, 1.0) * halfWidth,
        CGRectGetMidY(r) + std::clamp(relativeCenterPosition.y, -1.0, 1.0) * halfHeight };
    // The farther edge on each axis gives the farthest corner. For 200 × 100 bounds and position
    // (1, 0), dx is 200, dy is 50 and the radius about 206.
    CGFloat dx = std::max(center.x - r.origin.x, CGRectGetMaxX(r) - center.x);
    CGFloat dy = std::max(center.y - r.origin.y, CGRectGetMaxY(r) - center.y);
    CGFloat radius = std::hypot(dx, dy);

    context->saveGraphicsState();
    path.addClip();
    paintPattern(*context, cairo_pattern_create_radial(center.x, center.y, 0, center.x, center.y, radius));
    context->restoreGraphicsState();
}
