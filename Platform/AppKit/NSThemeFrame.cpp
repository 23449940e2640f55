/*
 * Fills the whole view with the window's background colour, then draws the title centred in the
 * top strip when the window is titled, its title visible and not empty. Colour, style and title
 * are read from the window at each draw.
 */
#include "NSThemeFrame.h"

#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSStringDrawing.h"
#include "NSWindow.h"

void NSThemeFrame::drawRect(const NSRect&)
{
    auto window = this->window();
    if (!window)
        return;
    auto background = window->backgroundColor() ? window->backgroundColor() : NSColor::windowBackgroundColor();
    if (auto context = NSGraphicsContext::currentContext()) {
        context->saveGraphicsState();
        // Copy replaces the pixels, so a translucent background colour keeps its own alpha instead
        // of blending.
        context->setCompositingOperation(NSCompositingOperation::copy);
        background->setFill();
        context->fillRect(bounds());
        context->restoreGraphicsState();
    }
    auto style = window->styleMask();
    if (!(style & NSWindowStyleMaskTitled) || window->titleVisibility() == NSWindowTitleVisibility::hidden
        || window->title().empty())
        return;
    NSRect titleBar { { 0, bounds().size.height - NSWindow::kTitlebarHeight },
        { bounds().size.width, NSWindow::kTitlebarHeight } };
    NSStringAttributes attributes { .font = NSFont::boldSystemFontOfSize(13),
        .foregroundColor = NSColor::labelColor(),
        .alignment = NSTextAlignment::center,
        .lineBreakMode = NSLineBreakMode::byTruncatingTail };
    // The side insets of 70 leave 260 of a 400-wide bar for the title.
    NSStringDrawInRect(window->title(), CGRectInset(titleBar, 70, 6), attributes);
}
