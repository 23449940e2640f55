/*
 * Holds the single services object and fills its replaceable functions with defaults. The
 * constructor goes through reset(), so a fresh object and a reset one behave alike, and whatever
 * was wired in before a reset must be wired again.
 */
#include "MenuModelServices.h"

#include "AppMacro.h"
#include "NSWorkspace.h"

MenuModelServices& MenuModelServices::shared()
{
    static MenuModelServices services;
    return services;
}

MenuModelServices::MenuModelServices() { reset(); }

void MenuModelServices::reset()
{
    // The completion runs before this call returns, and an empty one is accepted.
    requestFileAccess = [](const std::string&, bool, std::function<void(bool)> completion) {
        if (completion)
            completion(true);
    };
    appIsInstalled = [](const std::string& bundleIdentifier) { return AppIsInstalled(bundleIdentifier); };
    fullPathForApplication = [](const std::string&) { return std::optional<std::string> {}; };
    urlForApplication = [](const std::string& bundleIdentifier) {
        auto url = AppUrl(bundleIdentifier);
        return url ? std::optional<std::string>(url->path()) : std::nullopt;
    };
    iconForFile = [](const std::string& path) { return NSWorkspace::sharedWorkspace()->iconForFile(path); };
    openURL = [](const std::string& text) {
        // Text that does not parse as a URL is ignored.
        if (auto url = NSURL::URLWithString(text))
            NSWorkspace::sharedWorkspace()->openURL(*url);
    };
}
