/*
 * Forwards each helper to the matching NSFont factory, with the medium and thin variants passing
 * an explicit weight.
 */
#include "FontMacro.h"

std::shared_ptr<NSFont> Font(CGFloat size) { return NSFont::systemFontOfSize(size); }

std::shared_ptr<NSFont> BoldFont(CGFloat size) { return NSFont::boldSystemFontOfSize(size); }

std::shared_ptr<NSFont> MediumFont(CGFloat size) { return NSFont::systemFontOfSize(size, NSFontWeightMedium); }

std::shared_ptr<NSFont> ThinFont(CGFloat size) { return NSFont::systemFontOfSize(size, NSFontWeightThin); }
