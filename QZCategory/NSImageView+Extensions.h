#pragma once

#include "NSImageView.h"

// Replaces the image view's image by a copy cropped (centred) to the view's proportions and drawn at the
// view's size in points. The drawing runs on a global queue; the view gets the new image later, on the main
// queue. Nothing changes without an image or with a zero-sized image or frame. Called on the main thread.
void aspectFill(NSImageView&);
