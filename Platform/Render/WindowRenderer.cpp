#include "WindowRenderer.h"

#include "NSAppearance.h"
#include "NSBezierPath.h"
#include "NSBitmapImageRep.h"
#include "NSColor.h"
#include "NSGraphicsContext.h"
#include "NSImage.h"
#include "NSView.h"
#include "NSWindow.h"
#include "PNGWriter.h"
#include "Renderer.h"
#include "SystemLog.h"

#include <cairo.h>
#include <cmath>

namespace {

// The corner radius of a titled window outside full screen.
constexpr CGFloat kWindowCornerRadius = 10;

// Clears what lies outside the rounded corners and draws the hairline the window server puts around a titled
// window. Only the four corner squares are touched: clipping the whole drawing to the outline costs far more.
void roundCorners(NSGraphicsContext& context, const NSRect& bounds)
{
    cairo_t* cr = context.cairo();
    const CGFloat r = kWindowCornerRadius;
    const CGFloat right = CGRectGetMaxX(bounds) - r, top = CGRectGetMaxY(bounds) - r;
    struct Corner {
        CGFloat x, y; // the corner square's origin
        CGFloat cx, cy; // the arc's centre
    };
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (auto corner : { Corner { 0, 0, r, r }, Corner { right, 0, right, r }, Corner { 0, top, r, top },
             Corner { right, top, right, top } }) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, corner.x, corner.y, r, r);
        cairo_clip(cr);
        // The square minus the circle: the part outside the arc.
        cairo_new_path(cr);
        cairo_rectangle(cr, corner.x, corner.y, r, r);
        cairo_new_sub_path(cr);
        cairo_arc(cr, corner.cx, corner.cy, r, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    auto outline = NSBezierPath::bezierPathWithRoundedRect(CGRectInset(bounds, 0.25, 0.25), r - 0.25, r - 0.25);
    outline->setLineWidth(0.5);
    NSColor::colorWithWhite(0, 0.25)->setStroke();
    outline->stroke();
}

} // namespace

std::shared_ptr<NSBitmapImageRep> WindowRenderer::render(NSWindow& window, const Options& options)
{
    window.displayIfNeeded();
    auto frameView = window.frameView();
    NSSize size = window.frame().size;
    auto style = window.styleMask();
    bool rounded = (style & NSWindowStyleMaskTitled) && !(style & NSWindowStyleMaskFullScreen);
    return Renderer::render(
        { .size = size, .scale = options.scale, .flipped = false, .appearance = window.effectiveAppearance() },
        [&](NSGraphicsContext& context) {
            frameView->displayInContext(context);
            if (rounded)
                roundCorners(context, { {}, size });
            // A sheet hangs from the top of its window's content, centred.
            if (auto sheet = window.attachedSheet(); sheet && sheet->isVisible()) {
                if (auto sheetRep = render(*sheet, options)) {
                    NSSize sheetSize = sheet->frame().size;
                    auto picture = makeObject<NSImage>(sheetSize);
                    picture->addRepresentation(sheetRep);
                    CGFloat top = (style & NSWindowStyleMaskTitled) ? NSWindow::kTitlebarHeight : 0;
                    picture->drawInRect(
                        { { (size.width - sheetSize.width) / 2, size.height - top - sheetSize.height }, sheetSize });
                }
            }
        });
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
