#pragma once

#include "NSObject.h"
#include "NSPasteboard.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The Services system. An application declares its services under "NSServices" in its Info.plist, each with
// "NSMenuItem" { "default": the service's title }, "NSMessage" (the provider's method) and "NSSendTypes";
// NSPerformService asks the session to route a call to the application that declares the title, which the
// session starts when it is not running. The application's provider answers the message with the
// pasteboard. Calls reach the provider on the main queue; those that arrive before one is installed wait.
class NSServicesProvider : public NSObject {
public:
    // The error text is the provider's answer to the caller; the session does not carry it back.
    using Method = std::function<void(NSPasteboard& pasteboard, const std::string& userData, std::string* error)>;

    // Message ("translateWithBaidu:userData:error:") → method.
    virtual std::map<std::string, Method> serviceMethods() const = 0;
};

// Installs (nullptr: removes) this process's provider. Process-wide.
void NSSetServicesProvider(std::shared_ptr<NSServicesProvider> provider);
// Runs the service of that title with the pasteboard; false when no application declares it or the
// application cannot be started.
bool NSPerformService(const std::string& itemName, const std::shared_ptr<NSPasteboard>& pasteboard);
// The session reads the declarations on every call; nothing is cached to refresh.
void NSUpdateDynamicServices();
