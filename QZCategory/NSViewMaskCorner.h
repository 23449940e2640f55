#pragma once

#include "CGGeometry.h"

// The four corner radii of a smooth-cornered view, in points.
struct NSViewMaskCorner {
    CGFloat topLeft { 0 };
    CGFloat topRight { 0 };
    CGFloat bottomRight { 0 };
    CGFloat bottomLeft { 0 };
};
