#include "WindowRenderer.h"

#include "NSAppearance.h"
#include "NSBitmapImageRep.h"
#include "NSGraphicsContext.h"
#include "NSView.h"
#include "NSWindow.h"
#include "PNGWriter.h"
#include "Renderer.h"
#include "SystemLog.h"

std::shared_ptr<NSBitmapImageRep> WindowRenderer::render(NSWindow& window, const Options& options)
{
    window.displayIfNeeded();
    auto frameView = window.frameView();
    return Renderer::render({ .size = window.frame().size,
                                .scale = options.scale,
                                .flipped = false,
                                .appearance = window.effectiveAppearance() },
        [&](NSGraphicsContext& context) { frameView->displayInContext(context); });
}

bool WindowRenderer::renderToPNG(NSWindow& window, const std::string& path, const Options& options)
{
    auto rep = render(window, options);
    if (!rep) {
        NSLog("WindowRenderer: cannot draw a window of " + NSStringFromSize(window.frame().size) + " to " + path);
        return false;
    }
    return PNGWriter::write(rep.get(), path);
}
