#pragma once

#include "NSFont.h"

#include <memory>

// The system font at a point size, by weight: regular, bold, medium and thin.
std::shared_ptr<NSFont> Font(CGFloat size);
std::shared_ptr<NSFont> BoldFont(CGFloat size);
std::shared_ptr<NSFont> MediumFont(CGFloat size);
std::shared_ptr<NSFont> ThinFont(CGFloat size);
