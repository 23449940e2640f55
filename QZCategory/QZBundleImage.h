#pragma once

#include <memory>
#include <string>

class NSImage;

// An image of a component's resource bundle ("<bundleName>.bundle"): looked for in the main bundle's
// resources, else inside the library's framework bundle "Frameworks/QZCategory.framework" of the main
// bundle. A "@2x" file holds two pixels per point. An empty image when anything is missing. Main thread.
std::shared_ptr<NSImage> componentBundleImage(const std::string& bundleName, const std::string& fileName);
