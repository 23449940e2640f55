#pragma once

#include "CGGeometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// Gaussian blurs of drawn pixels through pixman's separable convolution filter: layer shadows and what lies
// behind a visual-effect view. Radii are in points; the drawing's device scale is taken into account.
// Any thread, one context at a time.
namespace GaussianBlur {

// Blurs an ARGB32 image surface in place; nothing for another kind of surface or a radius below half a pixel.
void blurImageSurface(cairo_surface_t*, double radiusInPixels);
// Blurs what is already drawn under the rectangle (user coordinates) of the context's current target.
// The blurs of the last few backdrops are kept per thread and reused while the pixels behind are the same.
void blurBehind(cairo_t*, const CGRect& rect, double radius);
// The device pixels per user unit of the context.
double deviceScale(cairo_t*);

} // namespace GaussianBlur
