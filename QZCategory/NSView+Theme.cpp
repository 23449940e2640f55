/*
 * Calls a closure stored on a view with its light or dark state, once when it is set and again
 * from a process-wide hook when the appearance changes. Views without a closure pass through the
 * hook untouched.
 */
#include "NSView+Theme.h"

#include "NSAppearance.h"

namespace {

const char kThemeHandlerKey = 0;
bool s_exchanged = false;

void themeChangeViewDidChangeEffectiveAppearance(NSView& view)
{
    if (auto handler = themeChangedHandler(view))
        handler(view, isDark(view));
}

}

// No appearance, or no match among the two names, counts as light.
bool isDark(const NSView& view)
{
    auto appearance = view.effectiveAppearance();
    if (!appearance)
        return false;
    auto match = appearance->bestMatchFromAppearancesWithNames({ NSAppearanceNameAqua, NSAppearanceNameDarkAqua });
    return match == NSAppearanceNameDarkAqua;
}

ViewThemeHandler themeChangedHandler(const NSView& view)
{
    auto* stored = view.associated<ViewThemeHandler>(&kThemeHandlerKey);
    return stored ? *stored : ViewThemeHandler {};
}

void setThemeChangedHandler(NSView& view, ViewThemeHandler handler)
{
    if (handler) {
        // Stored before the call, so a handler that sets another one from inside leaves the newer
        // one in place.
        view.setAssociatedValue(&kThemeHandlerKey, handler);
        handler(view, isDark(view));
    } else {
        view.setAssociatedValue(&kThemeHandlerKey, {});
    }
    if (!s_exchanged) {
        NSView::addMethodHook(
            NSViewHookedMethod::viewDidChangeEffectiveAppearance, &themeChangeViewDidChangeEffectiveAppearance);
        s_exchanged = true;
    }
}
