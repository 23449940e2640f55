#include "MenuImage.h"

NSImageRef redrawnImage(const NSImageRef& image, NSSize size)
{
    if (!image || !image->isValid())
        return nullptr;
    return NSImage::imageWithSize(size, false, [&](const NSRect& rect) {
        image->drawInRect(rect);
        return true;
    });
}
