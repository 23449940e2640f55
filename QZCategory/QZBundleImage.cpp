/*
 * Loads an image file from a named resource bundle, falling back from the application's own
 * resources to the framework's and finally to an empty image.
 */
#include "QZBundleImage.h"

#include "NSBundle.h"
#include "NSImage.h"

std::shared_ptr<NSImage> componentBundleImage(const std::string& bundleName, const std::string& fileName)
{
    auto main = NSBundle::mainBundle();
    auto resourceBundle = main->pathForResource(bundleName, "bundle");
    if (!resourceBundle) {
        if (auto frameworks = main->pathForResource("Frameworks", "")) {
            if (auto library = NSBundle::bundleWithPath(*frameworks + "/QZCategory.framework"))
                resourceBundle = library->pathForResource(bundleName, "bundle");
        }
    }
    if (resourceBundle) {
        if (auto image = NSImage::imageWithContentsOfFile(*resourceBundle + "/" + fileName)) {
            // Halving the size keeps all pixels but draws them twice as dense: a size of 200 by
            // 100 becomes 100 by 50 points.
            if (fileName.find("@2x.") != std::string::npos)
                image->setSize({ image->size().width / 2, image->size().height / 2 });
            return image;
        }
    }
    return makeObject<NSImage>();
}
