#include "QZPermissionResources.h"

#include "AppInfo.h"
#include "NSBundle.h"
#include "NSImage.h"

std::string permissionText(const std::string& key)
{
    return NSBundle::mainBundle()->localizedStringForKey(key, "", "QZPermissionManager");
}

std::string permissionTextWithAppName(const std::string& key)
{
    auto text = permissionText(key);
    if (auto position = text.find("%@"); position != std::string::npos)
        text.replace(position, 2, kApp_Name());
    return text;
}

std::shared_ptr<NSImage> permissionImage(const std::string& fileName)
{
    auto main = NSBundle::mainBundle();
    auto resourceBundle = main->pathForResource("QZPermissionManager", "bundle");
    if (!resourceBundle) {
        if (auto frameworks = main->pathForResource("Frameworks", "")) {
            if (auto library = NSBundle::bundleWithPath(*frameworks + "/QZCategory.framework"))
                resourceBundle = library->pathForResource("QZPermissionManager", "bundle");
        }
    }
    if (resourceBundle) {
        if (auto image = NSImage::imageWithContentsOfFile(*resourceBundle + "/" + fileName)) {
            // A "@2x" file holds two pixels per point.
            if (fileName.find("@2x.") != std::string::npos)
                image->setSize({ image->size().width / 2, image->size().height / 2 });
            return image;
        }
    }
    return makeObject<NSImage>();
}
