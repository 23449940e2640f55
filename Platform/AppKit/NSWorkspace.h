#pragma once

#include "NSError.h"
#include "NSNotificationCenter.h"
#include "NSObject.h"
#include "NSURL.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class NSImage;
class NSRunningApplication;
class NSScreen;

inline const NSNotificationName NSWorkspaceDidWakeNotification = "NSWorkspaceDidWakeNotification";
inline const NSNotificationName NSWorkspaceDidMountNotification = "NSWorkspaceDidMountNotification";
inline const NSNotificationName NSWorkspaceDidUnmountNotification = "NSWorkspaceDidUnmountNotification";
// User-info keys of the mount notifications.
inline const std::string NSWorkspaceVolumeURLKey = "NSWorkspaceVolumeURLKey";
inline const std::string NSWorkspaceVolumeLocalizedNameKey = "NSWorkspaceVolumeLocalizedNameKey";
inline const std::string NSDevicePathKey = "NSDevicePath";
// Posted on the distributed centre for the file viewer (the Finder stand-in): "URLs" holds the URL texts.
inline const std::string NSWorkspaceFileViewerSelectNotification = "PlatformFileViewerSelectURLs";

// Launch options of the older launch calls (the platform's bit values).
enum NSWorkspaceLaunchOptions : unsigned {
    NSWorkspaceLaunchWithoutActivation = 0x200,
    NSWorkspaceLaunchAsync = 0x10000,
    NSWorkspaceLaunchDefault = 0x30000,
    NSWorkspaceLaunchNewInstance = 0x80000,
};

struct NSWorkspaceOpenConfiguration {
    bool activates { true };
    std::vector<std::string> arguments {};
    bool createsNewApplicationInstance { false };
};

// The shared workspace: opening URLs, files and applications through the session (which routes a URL to the
// running application that claims its scheme, or launches it), the installed applications of the session's
// registry, running applications, file icons, the desktop picture, the file viewer, and its own notification
// centre (wake, volume mount and unmount). One per process; any thread. URLs sent to this process arrive on
// the main queue and go to the open-URLs handler (the application object installs it); those that come
// before a handler is set are kept for it.
class NSWorkspace : public NSObject {
public:
    using OpenURLsHandler = std::function<void(const std::vector<std::shared_ptr<NSURL>>&)>;
    using OpenCompletion = std::function<void(std::shared_ptr<NSRunningApplication>, std::optional<NSError>)>;

    static std::shared_ptr<NSWorkspace> sharedWorkspace();

    NSWorkspace();

    const std::shared_ptr<NSNotificationCenter>& notificationCenter() const { return m_notificationCenter; }

    // A file URL opens the file; any other goes to the application that claims its scheme.
    bool openURL(const NSURL&);
    // Opens a file or folder with the application that claims it; an application bundle is launched.
    bool openFile(const std::string& path);
    // Opens the file or folder with the application of that name (".app" may end it), launching it when needed;
    // false when the item or the application is missing.
    bool openFile(const std::string& path, const std::string& applicationName);
    // Opens the URLs with the application at the bundle URL (launching it when needed). The completion runs
    // on the main queue.
    void openURLs(const std::vector<std::shared_ptr<NSURL>>& urls, const NSURL& applicationURL,
        const NSWorkspaceOpenConfiguration&, OpenCompletion);
    void openApplicationAtURL(const NSURL& applicationURL, const NSWorkspaceOpenConfiguration&, OpenCompletion);
    // The synchronous form; nullptr with the reason in `error` when the launch fails.
    std::shared_ptr<NSRunningApplication> launchApplicationAtURL(
        const NSURL& applicationURL, const NSWorkspaceOpenConfiguration&, NSError* error = nullptr);
    bool launchApplication(const std::string& name);
    bool launchAppWithBundleIdentifier(
        const std::string& bundleIdentifier, unsigned options = NSWorkspaceLaunchDefault);

    // Every installed copy with the identifier, in the registry's order (applications folders in order,
    // bundles by name within one).
    std::vector<std::shared_ptr<NSURL>> URLsForApplicationsWithBundleIdentifier(const std::string& bundleIdentifier);
    // The same for each of several identifiers, asked at once (an identifier with none maps to an empty list).
    std::map<std::string, std::vector<std::shared_ptr<NSURL>>> URLsForApplicationsWithBundleIdentifiers(
        const std::vector<std::string>& bundleIdentifiers);
    // The system's single choice: the first of those.
    std::shared_ptr<NSURL> URLForApplicationWithBundleIdentifier(const std::string& bundleIdentifier);
    std::vector<std::shared_ptr<NSRunningApplication>> runningApplications();

    // An icon of 32 × 32 points with every representation of its source: the item's custom icon when it has
    // one, else an application's own icon (its Info.plist's CFBundleIconFile, ICNS or another image), else the
    // platform's generic icon of its kind (application, folder, document; a missing item is a document). Empty
    // only when the platform's resources are missing. The generic icons' representations are shared by every
    // icon of the process: draw them, never write their samples.
    std::shared_ptr<NSImage> iconForFile(const std::string& path);
    // Sets (nullptr: removes) the custom icon of a file or folder; false when it cannot be stored.
    bool setIcon(const std::shared_ptr<NSImage>& image, const std::string& path, unsigned options = 0);

    // The desktop picture of each screen (kept by display identifier; nullptr stands for the main screen).
    bool setDesktopImageURL(const NSURL& url, const std::shared_ptr<NSScreen>& screen, NSError* error = nullptr);
    std::shared_ptr<NSURL> desktopImageURLForScreen(const std::shared_ptr<NSScreen>& screen);

    // The file URLs of the mounted volumes: the root folder first, then the session's volumes in mount order.
    // The platform's file manager query; it lives here because the session keeps the mounted volumes.
    std::vector<std::shared_ptr<NSURL>> mountedVolumeURLs();

    // Asks the file viewer to show the items selected.
    bool activateFileViewerSelectingURLs(const std::vector<std::shared_ptr<NSURL>>& urls);
    // Asks the file viewer to select the item in a viewer rooted at the folder (empty: the item's own
    // folder); the request carries "URLs" and "RootPath". False when the item does not exist.
    bool selectFile(const std::string& path, const std::string& rootFullPath);

    // Where URLs for this application go; URLs that arrived before are handed over at once (their number is
    // returned).
    std::size_t setOpenURLsHandler(OpenURLsHandler);
    // Who hears that the running application was opened again without URLs.
    void setReopenHandler(std::function<void()>);

    // Posts NSWorkspaceDidWakeNotification as the system does when the machine wakes.
    void postDidWakeForTesting();

private:
    void receiveURL(const Dictionary& payload);
    void receiveVolume(const NSNotificationName&, const Dictionary& payload);

    std::shared_ptr<NSNotificationCenter> m_notificationCenter;
    std::mutex m_mutex;
    OpenURLsHandler m_openURLsHandler;
    std::function<void()> m_reopenHandler;
    std::vector<std::shared_ptr<NSURL>> m_pendingURLs;
    std::vector<std::shared_ptr<void>> m_listeners;
};
