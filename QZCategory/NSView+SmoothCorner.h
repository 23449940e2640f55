#pragma once

#include "NSView.h"
#include "NSViewMaskCorner.h"

#include <memory>

class CAShapeLayer;
class NSColor;

// Smooth corners for any view: a shape-layer mask with continuous corners (and optionally a border along the
// same outline), rebuilt after every setFrameSize, layout and viewWillDraw of the view once NSView's methods
// have been extended (on the first positive radius or border width, for the life of the process). The radii,
// mask and border layers are associated values of the view. Main thread.

// A positive radius stores the radii (a mask layer is made when missing); none positive clears them and the mask.
// Either way the view needs layout; the mask is built by the next update.
void setSmoothCorner(NSView&, CGFloat topLeft, CGFloat topRight, CGFloat bottomRight, CGFloat bottomLeft);
void setSmoothCorner(NSView&, CGFloat radius);
// A positive width makes a border layer stroked at twice the width (the mask clips the outer half); otherwise
// the border goes. Drawn only on a view that also has smooth corners.
void setSmoothCornerBorder(NSView&, const std::shared_ptr<NSColor>& color, CGFloat width);

// The stored state, for inspection.
const NSViewMaskCorner* smoothCornerRadii(const NSView&);
std::shared_ptr<CAShapeLayer> smoothCornerMaskLayer(const NSView&);
std::shared_ptr<CAShapeLayer> smoothCornerBorderLayer(const NSView&);
