#pragma once

#include "NSResponder.h"

#include <functional>

// Closures a responder keeps for appearance changes: one for the system setting (the distributed theme
// notification), one for the application's effective appearance. Each is fed by its own observer kept beside
// it; setting a closure does not call it. Associated values of the responder. Main thread.
using ResponderThemeHandler = std::function<void(NSResponder&, bool isDark)>;

ResponderThemeHandler systemThemeChangedHandler(const NSResponder&);
void setSystemThemeChangedHandler(NSResponder&, ResponderThemeHandler);
ResponderThemeHandler appThemeChangedHandler(const NSResponder&);
void setAppThemeChangedHandler(NSResponder&, ResponderThemeHandler);
