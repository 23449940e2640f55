#pragma once

#include "NSColor.h"

#include <memory>
#include <string>

// The library's colour extensions: a colour that follows light and dark appearance, hexadecimal parsing and
// printing, and a copy with another opacity.

// Light under light appearances, dark (or light when none) under dark aqua and vibrant dark. Before macOS 10.15
// a fixed copy of light's value.
std::shared_ptr<NSColor> NSColorLightDark(std::shared_ptr<NSColor> light, std::shared_ptr<NSColor> dark = nullptr);
// "#rgb", "#rgba", "#rrggbb" or "#rrggbbaa" (the sign optional, either case); nullptr for anything else.
std::shared_ptr<NSColor> NSColorFromHexString(const std::string&);
std::shared_ptr<NSColor> alpha(const NSColor&, CGFloat a);
// "#RRGGBB" when the rounded opacity is 255, else "#RRGGBBAA". Dynamic colours print their current value.
std::string hexString(const NSColor&);
std::string hexStringWithAlpha(const NSColor&);
std::string hexStringWithoutAlpha(const NSColor&);
