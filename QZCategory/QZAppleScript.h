#pragma once

#include "NSAppleEventDescriptor.h"
#include "NSError.h"
#include "NSObject.h"
#include "NSOpenSavePanelDelegate.h"
#include "Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Calls one handler of a script that ships in the application bundle, with arguments, and hands back the
// result on the main queue. A sandboxed process runs the installed copy in its Application Scripts folder
// out of process (installing it first, with the user's help, when missing); otherwise the bundle's
// resource runs directly. Also installs the bundle's scripts into that folder. Class-level operations;
// main thread. One shared instance is the delegate of every install panel.
class QZAppleScript : public NSObject, public NSOpenSavePanelDelegate {
public:
    using Completion
        = std::function<void(std::shared_ptr<NSAppleEventDescriptor> result, std::optional<NSError> error)>;
    using InstallHandler = std::function<void(bool installed)>;

    static std::shared_ptr<NSURL> getScriptLocalURL();
    static bool scriptFileHasInstalled(const std::string& fileName);
    // Arguments: texts, Booleans, numbers, dates and file URLs (Value strings, bools, numbers, dates; file
    // URLs as NSURL objects); anything else is skipped.
    static void executeScript(const std::string& fileName, const std::optional<std::string>& funcName,
        const std::optional<Array>& arguments, Completion completionHandler);
    static void installScript(const std::string& fileName, InstallHandler handler);
    static void installScripts(const std::vector<std::string>& fileNames, InstallHandler handler);
    static void beginInstallScript(const std::string& fileName, InstallHandler handler);
    static void beginInstallScripts(const std::vector<std::string>& fileNames, InstallHandler handler);

    // The subroutine event calling the handler, or nullptr without a handler name.
    static std::shared_ptr<NSAppleEventDescriptor> appleEvent(
        const std::optional<std::string>& funcName, const std::optional<Array>& arguments);

    // Enables only the scripts folder.
    bool panelShouldEnableURL(const NSSavePanel&, const NSURL& url) override;

private:
    static std::shared_ptr<QZAppleScript> sharedDelegate();
    static void showInstallErrorPathAlert(const std::vector<std::string>& fileNames, InstallHandler handler);
};
