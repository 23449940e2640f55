#pragma once

#include "CGGeometry.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <string>

class NSBitmapImageRep;

using CGWindowID = std::uint32_t;
using CGWindowListOption = std::uint32_t;
inline constexpr CGWindowListOption kCGWindowListOptionAll = 0;
inline constexpr CGWindowListOption kCGWindowListOptionOnScreenOnly = 1 << 0;
inline constexpr CGWindowListOption kCGWindowListOptionOnScreenAboveWindow = 1 << 1;
inline constexpr CGWindowListOption kCGWindowListOptionOnScreenBelowWindow = 1 << 2;
inline constexpr CGWindowListOption kCGWindowListOptionIncludingWindow = 1 << 3;
inline constexpr CGWindowListOption kCGWindowListExcludeDesktopElements = 1 << 4;
inline constexpr CGWindowID kCGNullWindowID = 0;

// Keys of a window's description.
inline const std::string kCGWindowNumber = "kCGWindowNumber";
inline const std::string kCGWindowOwnerPID = "kCGWindowOwnerPID";
inline const std::string kCGWindowOwnerName = "kCGWindowOwnerName";
inline const std::string kCGWindowLayer = "kCGWindowLayer";
inline const std::string kCGWindowName = "kCGWindowName";
inline const std::string kCGWindowBounds = "kCGWindowBounds"; // "X", "Y", "Width", "Height"
inline const std::string kCGWindowStoreType = "kCGWindowStoreType"; // backing store type, 1 for ordinary windows

// The window levels of the platform's level keys (the window list's "kCGWindowLayer" values).
using CGWindowLevel = std::int32_t;
enum CGWindowLevelKey : std::int32_t {
    kCGBaseWindowLevelKey = 0,
    kCGMinimumWindowLevelKey = 1,
    kCGDesktopWindowLevelKey = 2,
    kCGNormalWindowLevelKey = 4,
};
// The level of the key; the base level for keys not listed above.
CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key);

// A rectangle from its dictionary form ("X", "Y", "Width", "Height", all numbers); false, leaving the
// rectangle alone, for anything else.
bool CGRectMakeWithDictionaryRepresentation(const Value& dictionary, CGRect* rect);

using CGWindowImageOption = std::uint32_t;
inline constexpr CGWindowImageOption kCGWindowImageDefault = 0;

// The session's windows front to back, each a dictionary of the keys above; with the above/below options
// only those in front of or behind the given window (and it, with the including option). Every window of
// the session is on screen. Empty when the session is unreachable. Without the session's screen-recording
// permission the windows of other processes come without their name, as on the platform.
Array CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow);

// An image of the screen area (one pixel per point). Window contents are not captured here: the image is
// transparent. Nothing for an empty area.
std::shared_ptr<NSBitmapImageRep> CGWindowListCreateImage(
    CGRect screenBounds, CGWindowListOption option, CGWindowID windowID, CGWindowImageOption imageOption);
