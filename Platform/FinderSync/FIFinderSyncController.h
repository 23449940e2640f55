#pragma once

#include "NSObject.h"
#include "NSURL.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using NSURLList = std::vector<std::shared_ptr<NSURL>>;

// The plug-in's view of the Finder: the folders it monitors, and the selection and target folder of the
// menu being asked for. One per plug-in process. The host sets the selection before each request.
class FIFinderSyncController : public NSObject {
public:
    static std::shared_ptr<FIFinderSyncController> defaultController();

    // The monitored folders, without duplicates (compared by absolute string), in the order first given.
    NSURLList directoryURLs() const;
    void setDirectoryURLs(const NSURLList& urls);

    // The items selected in the window the current menu is for; none when the Finder gave no selection.
    std::optional<NSURLList> selectedItemURLs() const;
    // The folder the current menu is for; nullptr when there is none.
    std::shared_ptr<NSURL> targetedURL() const;

    // Whether the user has the main bundle's plug-ins in use (the session keeps what pluginkit elected; a
    // plug-in nobody elected is in use, and so is every one when the session cannot be reached).
    static bool isExtensionEnabled();
    // Asks the platform to open its extension settings (the session records the settings address).
    static void showExtensionManagementInterface();
    static constexpr const char* kExtensionSettingsURL = "x-apple.systempreferences:com.apple.ExtensionsPreferences";

    // The bundle identifiers of the plug-ins (Contents/PlugIns/*.appex) of an application bundle, sorted by path.
    static std::vector<std::string> extensionIdentifiers(const std::string& bundlePath);
    // The bundle identifier of one plug-in bundle; none when its information cannot be read.
    static std::optional<std::string> extensionIdentifier(const std::string& extensionPath);
    // Whether pluginkit left the plug-in with that identifier in use.
    static bool isExtensionInUse(const std::string& identifier);

    // Host side: the state of the request being answered, and who hears of new monitored folders.
    void setSelection(std::optional<NSURLList> selected, std::shared_ptr<NSURL> targeted);
    void setDirectoryURLsObserver(std::function<void(const NSURLList&)> observer);

private:
    mutable std::mutex m_mutex;
    NSURLList m_directoryURLs;
    std::optional<NSURLList> m_selected;
    std::shared_ptr<NSURL> m_targeted;
    std::function<void(const NSURLList&)> m_observer;
};
