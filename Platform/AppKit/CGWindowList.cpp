#include "CGWindowList.h"

#include "Session.h"

Array CGWindowListCopyWindowInfo(CGWindowListOption option, CGWindowID relativeToWindow)
{
    auto result = Session::request("windowList");
    if (!result.ok() || !result.value.array())
        return {};
    const Array& all = *result.value.array();
    bool above = option & kCGWindowListOptionOnScreenAboveWindow;
    bool below = option & kCGWindowListOptionOnScreenBelowWindow;
    bool including = option & kCGWindowListOptionIncludingWindow;
    if (relativeToWindow == kCGNullWindowID || (!above && !below && !including))
        return all;
    Array selected;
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
