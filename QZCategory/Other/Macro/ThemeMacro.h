#pragma once

// Whether the application's effective appearance best matches dark aqua (among dark aqua and aqua); read anew.
bool kAppIsDarkTheme();
// Whether the global domain holds "AppleInterfaceStyle" as a string equal to "dark" ignoring case; read anew.
bool kSystemIsDarkTheme();
