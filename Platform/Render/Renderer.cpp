/*
 * Makes a bitmap context from the options, runs the callback inside scopes that set the current
 * context and appearance, then takes the bitmap out. The PNG path goes through the same render
 * step, so both give the same pixels.
 */
#include "Renderer.h"

#include "NSAppearance.h"
#include "NSBitmapImageRep.h"
#include "NSGraphicsContext.h"
#include "PNGWriter.h"
#include "SystemLog.h"

#include <optional>

std::shared_ptr<NSBitmapImageRep> Renderer::render(const Options& options, const DrawFunction& draw)
{
    auto context = NSGraphicsContext::bitmapContext(
        { .size = options.size, .scale = options.scale, .flipped = options.flipped });
    if (!context)
        return nullptr;
    {
        // The inner block ends both scopes before the bitmap is taken; the appearance scope, made
        // last, is undone first.
        NSGraphicsContextScope contextScope(context);
        std::optional<NSAppearanceScope> appearanceScope;
        if (options.appearance)
            appearanceScope.emplace(options.appearance);
        if (draw)
            draw(*context);
    }
    return context->takeBitmapImageRep();
}

bool Renderer::renderToPNG(const Options& options, const DrawFunction& draw, const std::string& path)
{
    auto rep = render(options, draw);
    if (!rep) {
        NSLog("Renderer: cannot make a bitmap of " + NSStringFromSize(options.size) + " for " + path);
        return false;
    }
    return PNGWriter::write(rep.get(), path);
}
