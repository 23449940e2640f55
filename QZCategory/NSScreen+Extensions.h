#pragma once

#include "NSScreen.h"

#include <cstdint>
#include <optional>

// Screen extensions, all read from the full frame (not the visible frame), and the built-in display.
namespace ScreenFrame {

CGFloat x(const NSScreen&);
CGFloat y(const NSScreen&);
CGFloat width(const NSScreen&);
CGFloat height(const NSScreen&);
CGSize size(const NSScreen&);
CGPoint origin(const NSScreen&);
CGPoint center(const NSScreen&);
CGFloat centerX(const NSScreen&);
CGFloat centerY(const NSScreen&);
CGFloat maxX(const NSScreen&);
CGFloat maxY(const NSScreen&);

}

// True when there is a main screen and it is this one.
bool isMain(const NSScreen&);
// "NSScreenNumber" of the device description when it is an unsigned 32-bit number.
std::optional<std::uint32_t> displayID(const NSScreen&);
// False without a display identifier; otherwise whether the system reports the display as built in.
bool isBuiltin(const NSScreen&);
// The first listed screen that is built in, or none.
std::shared_ptr<NSScreen> builtinScreen();
