#pragma once

#include "NSImage.h"

// Menu items show their images at 16 by 16 points.
inline constexpr NSSize kMenuImageSize { 16, 16 };

// A new bitmap image of the size with the image drawn to fill it; nullptr for no image or an image
// without pixels.
NSImageRef redrawnImage(const NSImageRef& image, NSSize size = kMenuImageSize);
// The image itself, set to the size; nullptr stays nullptr.
NSImageRef sizedImage(NSImageRef image, NSSize size = kMenuImageSize);
