/*
 * Installs a resolver that returns whatever the first path found loads as; a failed load does not
 * move on to the next type.
 */
#include "BundleImages.h"

#include "NSBundle.h"
#include "NSImage.h"

void installMainBundleImageResolver()
{
    NSImage::setNamedImageResolver([](const std::string& name) -> std::shared_ptr<NSImage> {
        auto bundle = NSBundle::mainBundle();
        for (auto* type : { "png", "tiff", "jpg" }) {
            if (auto path = bundle->pathForResource(name, type))
                return NSImage::imageWithContentsOfFile(*path);
        }
        return nullptr;
    });
}
