/*
 * One function resizes the given image object itself, which its other holders see; the other draws
 * a new one.
 */
#include "MenuImage.h"

NSImageRef sizedImage(NSImageRef image, NSSize size)
{
    if (image)
        image->setSize(size);
    return image;
}

NSImageRef redrawnImage(const NSImageRef& image, NSSize size)
{
    if (!image || !image->isValid())
        return nullptr;
    return NSImage::imageWithSize(size, false, [&](const NSRect& rect) {
        image->drawInRect(rect);
        return true;
    });
}
