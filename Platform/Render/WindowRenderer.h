#pragma once

#include "CGGeometry.h"

#include <memory>
#include <string>

class NSBitmapImageRep;
class NSWindow;

struct WindowRenderOptions {
    CGFloat scale { 1 };
};

// Draws a window as a person would see it: lays out its view tree, runs the draw pass and paints the frame
// view (window background, title bar, title-bar buttons) and every visible view with its layer and drawRect,
// in the window's effective appearance, with real fonts. A titled window outside full screen has rounded
// corners, transparent outside them. Main thread.
class WindowRenderer {
public:
    using Options = WindowRenderOptions;
    // nullptr when the window has no drawable size.
    static std::shared_ptr<NSBitmapImageRep> render(NSWindow&, const Options& = {});
    // False when nothing could be drawn or the file could not be written.
    static bool renderToPNG(NSWindow&, const std::string& path, const Options& = {});
};
