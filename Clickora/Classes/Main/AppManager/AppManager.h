#pragma once

#include "CFMachPort.h"
#include "HandOffExecutors.h"
#include "KVO.h"
#include "NSMenuDelegate.h"
#include "NSObject.h"
#include "NSURL.h"
#include "QZTool+App.h"

#include <atomic>
#include <map>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Config;
class GuideWindowController;
class NSEvent;

// A closure that runs the action at most once per interval (seconds): a call within the interval after a
// run does nothing and answers false; otherwise it answers the action's result. Main thread.
std::function<bool()> throttleAction(double interval, std::function<bool()> action);
class StatusManager;

// The application's coordinator: the start gate, the first-run guide and the continuation of the start, the
// one settings record with its saving, and the dispatch of the menu's hand-off URLs to the executors. One
// instance for the life of the process (shared()); main thread.
class AppManager : public NSObject, public NSMenuDelegate {
public:
    using URLList = std::vector<std::shared_ptr<NSURL>>;

    static std::shared_ptr<AppManager> shared();
    // Replaces the shared instance with a fresh one (tests).
    static void resetSharedForTesting();

    AppManager();
    ~AppManager() override;

    // Absent until the start has loaded the settings record; never replaced afterwards.
    const std::shared_ptr<Config>& config() const { return m_config; }
    void setConfig(std::shared_ptr<Config> config) { m_config = std::move(config); }
    const std::shared_ptr<GuideWindowController>& guideWc() const { return m_guideWc; }
    const std::function<void()>& guideCompletionHandler() const { return m_guideCompletionHandler; }
    // The status item and the settings window; made on first use.
    const std::shared_ptr<StatusManager>& status();

    // False when the other edition is installed: a modal alert then ends the application.
    bool canStart();
    // Whether the first-run guide must be shown; moves the older "GuidePagesHasShown" to "GuidePages".
    bool needsGuide();
    // The same decision for an application of that version.
    bool needsGuide(const std::string& appVersion);
    // Shows the first-run guide; the completion runs when the guide finishes.
    void showGuide(std::function<void()> completion = nullptr);
    // Called by the guide when the user finishes it.
    void guideDidFinish();
    // The continuation of the start: settings, quit notification, templates, then each of the URLs (every one
    // handled on its own) or the update check.
    void start(const std::optional<URLList>& openUrls);
    // Configures and starts the background update check.
    void checkForUpdates();
    // Shows or removes the status item as the settings say.
    void updateStatusItem();

    // Loads the settings record (standard defaults, else the older format, else the defaults), saves it and
    // observes every assignment and the group suite's file (whose "config" is saved again when it is gone, e.g.
    // after a damaged file was moved aside); the iCloud-folder menu flags stay as stored when the process is not
    // trusted.
    void loadConifg();
    // Writes the whole record under "config" to the standard defaults and to the group suite.
    void saveConfigToLocal();
    // Hands the first URL of the list, a menu item's hand-off URL, to its executor.
    void openWithUrls(const URLList& urls);

    // The executors the dispatch calls.
    HandOffExecutors& executors() { return m_executors; }

    // MARK: The iCloud-folder menu (AppManager+iCloudMenu.cpp)
    // Installs (when trusted for accessibility) or removes the session event tap of the three triggers.
    void setiCloudMenuEnabled(bool enabled);
    // The tap's callback: the event passed on, or nullptr when it is swallowed.
    CGEventRef handleTapEvent(CGEventType type, const CGEventRef& event);
    void trackTouches(const std::shared_ptr<NSEvent>& event);
    void evaluateTouches();
    // True (the click is swallowed) when a Finder window or the desktop lies under the pointer.
    bool showiCloudMenuIfNeeded();
    void prepareiCloudMenu(const FinderWindowHit& hit);
    void showMenuIniCloud(bool granted, const FinderWindowHit& hit, const std::string& desktopPath);
    void menuWillOpen(NSMenu&) override;
    void menuDidClose(NSMenu&) override;

    const CFMachPortRef& mouseEventTap() const { return m_mouseEventTap; }
    std::int64_t iCloudFinderMethodIndex() const { return m_iCloudFinderMethodIndex; }
    void setiCloudFinderMethodIndex(std::int64_t index) { m_iCloudFinderMethodIndex = index; }
    bool isMenuPopuping() const { return m_isMenuPopuping; }
    bool isClickedFinderSpace() const { return m_isClickedFinderSpace; }

private:
    KVO::Handler changeHandler();
    void observeSharedSettings();
    static std::optional<Dictionary> storedConfigDictionary();
    void chooseFolderAndExecute(const std::string& message, const std::vector<std::string>& urls, int type);

    struct Finger {
        std::optional<NSPoint> beganPoint;
        std::optional<double> beganTimestamp;
        std::optional<NSPoint> endedPoint;
        std::optional<double> endedTimestamp;
    };
    CFMachPortRef m_mouseEventTap;
    CFRunLoopSourceRef m_runloopSource;
    std::int64_t m_iCloudFinderMethodIndex { -1 };
    std::function<bool()> m_showMenuHandler;
    std::map<std::int64_t, Finger> m_fingersDict;
    bool m_isFingerPressured { false };
    bool m_isMenuPopuping { false };
    std::atomic<bool> m_isClickedFinderSpace { false };

    std::shared_ptr<Config> m_config;
    std::shared_ptr<GuideWindowController> m_guideWc;
    std::function<void()> m_guideCompletionHandler;
    std::shared_ptr<StatusManager> m_status;
    HandOffExecutors m_executors { HandOffExecutors::standard() };
    std::shared_ptr<NSObject> m_sharedSettingsObserver;
};
