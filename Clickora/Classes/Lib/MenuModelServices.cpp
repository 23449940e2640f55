#include "MenuModelServices.h"

MenuModelServices& MenuModelServices::shared()
{
    static MenuModelServices services;
    return services;
}

MenuModelServices::MenuModelServices() { reset(); }

void MenuModelServices::reset()
{
    requestFileAccess = [](const std::string&, bool, std::function<void(bool)> completion) {
        if (completion)
            completion(true);
    };
    appIsInstalled = [](const std::string&) { return false; };
    fullPathForApplication = [](const std::string&) { return std::optional<std::string> {}; };
    urlForApplication = [](const std::string&) { return std::optional<std::string> {}; };
    iconForFile = [](const std::string&) { return NSImageRef {}; };
    openURL = [](const std::string&) {};
}
