/*
 * Fetches the permission texts and images by name from the application's bundles and fills in the
 * application's name.
 */
#include "QZPermissionResources.h"

#include "AppInfo.h"
#include "NSBundle.h"
#include "QZBundleImage.h"

std::string permissionText(const std::string& key)
{
    return NSBundle::mainBundle()->localizedStringForKey(key, "", "QZPermissionManager");
}

std::string permissionTextWithAppName(const std::string& key)
{
    auto text = permissionText(key);
    // A text without the placeholder is returned unchanged.
    if (auto position = text.find("%@"); position != std::string::npos)
        text.replace(position, 2, kApp_Name());
    return text;
}

std::shared_ptr<NSImage> permissionImage(const std::string& fileName)
{
    return componentBundleImage("QZPermissionManager", fileName);
}
