#pragma once

#include "CGGeometry.h"

// The main screen's backing scale and frame size, read anew on every call; 0 without a main screen.
CGFloat kScreenScale();
CGFloat kScreenWidth();
CGFloat kScreenHeight();
// The menu-bar height of the application's main menu; 0 when the application has no main menu.
CGFloat kStatusBarHeight();
