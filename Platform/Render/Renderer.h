#pragma once

#include "CGGeometry.h"

#include <functional>
#include <memory>
#include <string>

class NSAppearance;
class NSBitmapImageRep;
class NSGraphicsContext;

// Draws a callback into a fresh transparent bitmap and hands back the pixels or a PNG of them. The callback runs
// on the calling thread with the bitmap as the current graphics context and the appearance as the current
// drawing appearance; both are restored afterwards.
class Renderer {
public:
    struct Options {
        NSSize size {};
        CGFloat scale { 1 };
        bool flipped { false };
        // nullptr: the current drawing appearance stays as it is.
        std::shared_ptr<NSAppearance> appearance {};
    };
    using DrawFunction = std::function<void(NSGraphicsContext&)>;

    // nullptr when the size or scale cannot make a bitmap.
    static std::shared_ptr<NSBitmapImageRep> render(const Options&, const DrawFunction&);
    // False when nothing could be drawn or the file could not be written.
    static bool renderToPNG(const Options&, const DrawFunction&, const std::string& path);
};
