#pragma once

#include "NSWindow.h"

#include <memory>

// A titled, closable, miniaturisable window with a full-size content view (not resizable) whose title bar is
// transparent, whose close, miniaturise and zoom buttons are hidden, with a clear background, not opaque and
// movable by its background. The window the library's hand-built windows are made in. Main thread.
std::shared_ptr<NSWindow> transparentWindow();
