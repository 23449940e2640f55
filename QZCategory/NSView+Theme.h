#pragma once

#include "NSView.h"

#include <functional>

// A closure a view keeps for changes of its own effective appearance, called at once when set and after every
// viewDidChangeEffectiveAppearance that reaches NSView's implementation (the method is extended process-wide on
// first use). An associated value of the view. Main thread.
using ViewThemeHandler = std::function<void(NSView&, bool isDark)>;

// Whether the view's effective appearance best matches dark aqua (among aqua and dark aqua).
bool isDark(const NSView&);
ViewThemeHandler themeChangedHandler(const NSView&);
void setThemeChangedHandler(NSView&, ViewThemeHandler);
