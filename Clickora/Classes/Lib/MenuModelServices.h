#pragma once

#include "NSImage.h"

#include <functional>
#include <optional>
#include <string>

// The services of other layers that the menu model calls, replaceable for tests and for what is wired in at
// start: folder-access grants, the workspace's application and icon lookups, and URL opening. One
// process-wide instance. The defaults are the workspace's own (installed applications, file icons, opening
// URLs through the session); folder access is granted and no application is found by name until those
// services are wired. Set up on the main thread before the model is used.
class MenuModelServices {
public:
    static MenuModelServices& shared();

    // Asks for lasting (temp false) or temporary access to a path; the completion gets whether it was granted.
    std::function<void(const std::string& path, bool temp, std::function<void(bool granted)> completion)>
        requestFileAccess;
    // Whether an application with the bundle identifier is installed.
    std::function<bool(const std::string& bundleIdentifier)> appIsInstalled;
    // The path of the application of that name, if the workspace knows one.
    std::function<std::optional<std::string>(const std::string& appName)> fullPathForApplication;
    // The bundle path of the application with that identifier, if any.
    std::function<std::optional<std::string>(const std::string& bundleIdentifier)> urlForApplication;
    // The workspace icon of a file or folder.
    std::function<NSImageRef(const std::string& path)> iconForFile;
    // Opens a URL text with the workspace.
    std::function<void(const std::string& url)> openURL;

    // Restores every default.
    void reset();
    // Application only: folder access goes through the user's lasting grants (QZFileAccess), asking with an
    // open panel where none covers the path. The application calls it once at start.
    void useFolderAccessGrants();

private:
    MenuModelServices();
};
