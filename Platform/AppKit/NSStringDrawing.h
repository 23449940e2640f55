#pragma once

#include "CGGeometry.h"
#include "NSStringAttributes.h"

#include <string>

// The platform's string drawing and measurement, on TextLayout. Drawing goes to the current graphics context
// and does nothing without one.

enum NSStringDrawingOptions : unsigned {
    NSStringDrawingNone = 0,
    // Lay out from the top of the first line and wrap at the given width; without it, one line per paragraph
    // measured from its baseline.
    NSStringDrawingUsesLineFragmentOrigin = 1 << 0,
};

// The size of the text on one line per paragraph.
NSSize NSStringSizeWithAttributes(const std::string& text, const NSStringAttributes& = {});
// With NSStringDrawingUsesLineFragmentOrigin: {{0, 0}, size} of the text wrapped at size.width (height not
// limited). Without it: the single-line size with the origin at the baseline (origin.y is the descent, negative).
NSRect NSStringBoundingRectWithSize(
    const std::string& text, NSSize size, unsigned options, const NSStringAttributes& = {});
void NSStringDrawAtPoint(const std::string& text, NSPoint, const NSStringAttributes& = {});
void NSStringDrawInRect(const std::string& text, const NSRect&, const NSStringAttributes& = {});
