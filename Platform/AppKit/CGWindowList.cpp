/*
 * Answers window-list queries from a list fetched through the session. The windows arrive front to
 * back, lose their names where the permission requires it, and only then are filtered around a
 * reference window, so each result path has passed the name check. The remaining functions stand
 * alone: level constants, a rectangle parser and a blank image of a requested size.
 */
#include "CGWindowList.h"

#include "NSBitmapImageRep.h"
#include "Session.h"

#include <cmath>
#include <limits>
#include <unistd.h>

namespace {

Array withoutForeignNames(Array windows)
{
    // A failed request or a reply that is not a boolean counts as no permission, so names are
    // withheld unless the grant is explicit.
    auto granted = Session::request("permission", { { "kind", Value("screenRecording") } });
    if (granted.ok() && granted.value.toBool().value_or(false))
        return windows;
    for (auto& window : windows) {
        auto* description = window.dictionary();
        if (!description)
            continue;
        auto* owner = window.find(kCGWindowOwnerPID);
        // A window without an owner process ID is treated as foreign and loses its name too.
        if (!owner || owner->toInt64() != std::int64_t(getpid()))
            description->erase(kCGWindowName);
    }
    return windows;
}

} // namespace

Array CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow)
{
    auto result = Session::request("windowList");
    if (!result.ok() || !result.value.array())
        return {};
    const Array all = withoutForeignNames(*result.value.array());
    bool above = option & kCGWindowListOptionOnScreenAboveWindow;
    bool below = option & kCGWindowListOptionOnScreenBelowWindow;
    bool including = option & kCGWindowListOptionIncludingWindow;
    // Without a reference window or a relative option there is nothing to compare positions with,
    // so the whole list is returned.
    if (relativeToWindow == kCGNullWindowID || (!above && !below && !including))
        return all;
    Array selected;
    // The list runs front to back, so entries before the reference window are above it and later
    // ones below. With windows 7, 8, 9 and reference 8, "above" gives 7, "below" gives 9, and
    // "including" adds 8 in its place.
    bool beforeWindow = true;
    for (auto& window : all) {
        auto* number = window.find(kCGWindowNumber);
        bool isWindow = number && number->toInt64() == std::int64_t(relativeToWindow);
        if (isWindow) {
            beforeWindow = false;
            if (including)
                selected.push_back(window);
            continue;
        }
        if ((above && beforeWindow) || (below && !beforeWindow))
            selected.push_back(window);
    }
    return selected;
}

CGWindowLevel CGWindowLevelForKey(CGWindowLevelKey key)
{
    constexpr CGWindowLevel base = std::numeric_limits<CGWindowLevel>::min();
    switch (key) {
    case kCGMinimumWindowLevelKey:
        return base + 1;
    case kCGDesktopWindowLevelKey:
        // The minimum level is -2147483647, which puts the desktop at -2147483627, far below
        // normal windows at 0.
        return base + 1 + 20;
    case kCGNormalWindowLevelKey:
        return 0;
    default:
        return base;
    }
}

bool CGRectMakeWithDictionaryRepresentation(const Value& dictionary, CGRect* rect)
{
    if (!dictionary.dictionary())
        return false;
    // Parts are collected here first, so a missing or non-numeric entry fails before the caller's
    // rectangle is touched. A null rect turns the call into a pure check.
    double parts[4];
    const char* keys[4] = { "X", "Y", "Width", "Height" };
    for (int i = 0; i < 4; ++i) {
        auto* part = dictionary.find(keys[i]);
        auto number = part && part->isNumber() ? part->toDouble() : std::nullopt;
        if (!number)
            return false;
        parts[i] = *number;
    }
    if (rect)
        *rect = CGRectMake(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

constexpr long kMaximumSide = 16384;

std::shared_ptr<NSBitmapImageRep> CGWindowListCreateImage(
    CGRect screenBounds, CGWindowListOption, CGWindowID, CGWindowImageOption)
{
    // Sides are rounded before the checks: a width of 0.4 becomes 0 and gives no image, 0.5
    // becomes 1. The upper limit also keeps the conversions to int in range.
    auto width = std::lround(screenBounds.size.width);
    auto height = std::lround(screenBounds.size.height);
    if (width <= 0 || height <= 0 || width > kMaximumSide || height > kMaximumSide)
        return nullptr;
    return NSBitmapImageRep::create(int(width), int(height));
}
