#pragma once

#include "CGGeometry.h"
#include "NSObject.h"

#include <memory>
#include <vector>

class NSBezierPath;
class NSColor;
class NSGraphicsContext;
typedef struct _cairo_pattern cairo_pattern_t;

// A linear colour ramp through colours at locations 0…1, drawn into the current graphics context. Colours
// resolve against the drawing appearance when drawn. Immutable; shared freely.
class NSGradient : public NSObject {
public:
    // nullptr without colours. Locations missing or not matching the colours spread the colours evenly.
    static std::shared_ptr<NSGradient> create(
        std::vector<std::shared_ptr<NSColor>> colors, std::vector<CGFloat> locations = {});
    static std::shared_ptr<NSGradient> create(std::shared_ptr<NSColor> starting, std::shared_ptr<NSColor> ending);

    int numberOfColorStops() const { return int(m_colors.size()); }
    const std::vector<CGFloat>& locations() const { return m_locations; }

    // Fills the rectangle; the ramp runs at the angle (degrees counterclockwise from the x axis) through the
    // centre, from the corner behind it to the corner ahead.
    void drawInRect(const NSRect&, CGFloat angle) const;
    // The same ramp over the path's bounds, clipped to the path.
    void drawInBezierPath(const NSBezierPath&, CGFloat angle) const;
    // A radial ramp clipped to the path: the starting colour at the centre of the path's bounds, moved by the
    // relative position (-1…1 of half the width and height), the ending colour on the circle through the
    // farthest corner of the bounds.
    void drawInBezierPath(const NSBezierPath&, NSPoint relativeCenterPosition) const;
    // The ramp from one point to the other, padding beyond both ends, over the current clip.
    void drawFromPoint(NSPoint start, NSPoint end) const;

    NSGradient(std::vector<std::shared_ptr<NSColor>>, std::vector<CGFloat>);

private:
    void paint(NSPoint start, NSPoint end) const;
    // Adds the colour stops to the pattern, paints the context with it and releases it.
    void paintPattern(NSGraphicsContext&, cairo_pattern_t*) const;

    std::vector<std::shared_ptr<NSColor>> m_colors;
    std::vector<CGFloat> m_locations;
};
