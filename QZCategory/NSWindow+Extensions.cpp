/*
 * Builds a see-through window without visible title bar controls. It starts with an empty
 * rectangle, so the caller has to give it a size before it can be seen.
 */
#include "NSWindow+Extensions.h"

#include "NSColor.h"
#include "NSTitlebarButton.h"

std::shared_ptr<NSWindow> transparentWindow()
{
    constexpr NSWindowStyleMask style = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable
        | NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskFullSizeContentView;
    auto window = makeObject<NSWindow>(CGRectZero, style, NSBackingStoreType::buffered, true);
    window->setTitlebarAppearsTransparent(true);
    for (auto kind : { NSWindowButton::miniaturizeButton, NSWindowButton::closeButton, NSWindowButton::zoomButton }) {
        // A window may have no button of a kind, so each is checked.
        if (auto button = window->standardWindowButton(kind))
            button->setHidden(true);
    }
    window->setBackgroundColor(NSColor::clearColor());
    window->setOpaque(false);
    window->setMovableByWindowBackground(true);
    return window;
}
