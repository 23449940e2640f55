#pragma once

#include "CGGeometry.h"

// A concrete colour value: sRGB components and opacity, each 0…1. What a colour resolves to for drawing.
struct CGColor {
    CGFloat red { 0 };
    CGFloat green { 0 };
    CGFloat blue { 0 };
    CGFloat alpha { 1 };
    friend bool operator==(const CGColor&, const CGColor&) = default;
};
