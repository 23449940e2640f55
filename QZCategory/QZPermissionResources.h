#pragma once

#include <memory>
#include <string>

class NSImage;

// The texts and images of the permission checks and their window: texts from the strings table
// "QZPermissionManager" of the main bundle (the key when missing), images from the resource bundle
// "QZPermissionManager.bundle" (an empty image when missing). Any thread.

std::string permissionText(const std::string& key);
// The text of the key used as a format: its first "%@" replaced by the application's display name.
std::string permissionTextWithAppName(const std::string& key);
std::shared_ptr<NSImage> permissionImage(const std::string& fileName);
