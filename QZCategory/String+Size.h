#pragma once

#include "CGGeometry.h"

#include <memory>
#include <string>

class NSFont;

namespace String {

// The bounding size of the text set in the font, laid out from the line-fragment origin and wrapped at
// maxWidth with unlimited height; unrounded. No font: the system font.
CGSize sizeWith(const std::string& text, CGFloat maxWidth, const std::shared_ptr<NSFont>& font);

} // namespace String
