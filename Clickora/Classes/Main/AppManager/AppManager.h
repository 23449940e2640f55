#pragma once

#include "HandOffExecutors.h"
#include "KVO.h"
#include "NSObject.h"
#include "NSURL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Config;
class GuideWindowController;
class StatusManager;

// The application's coordinator: the start gate, the first-run guide and the continuation of the start, the
// one settings record with its saving, and the dispatch of the menu's hand-off URLs to the executors. One
// instance for the life of the process (shared()); main thread.
class AppManager : public NSObject {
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
    // The continuation of the start: settings, quit notification, templates, then the URLs or the update check.
    void start(const std::optional<URLList>& openUrls);
    // Configures and starts the background update check.
    void checkForUpdates();
    // Shows or removes the status item as the settings say.
    void updateStatusItem();

    // Loads the settings record (standard defaults, else the older format, else the defaults), saves it, clears
    // the iCloud-folder menu flags in memory when the process is not trusted, and observes every assignment.
    void loadConifg();
    // Writes the whole record under "config" to the standard defaults and to the group suite.
    void saveConfigToLocal();
    // Hands the first URL of the list, a menu item's hand-off URL, to its executor.
    void openWithUrls(const URLList& urls);

    // The executors the dispatch calls.
    HandOffExecutors& executors() { return m_executors; }

private:
    KVO::Handler changeHandler();
    static std::optional<Dictionary> storedConfigDictionary();
    void chooseFolderAndExecute(const std::string& message, const std::vector<std::string>& urls, int type);

    std::shared_ptr<Config> m_config;
    std::shared_ptr<GuideWindowController> m_guideWc;
    std::function<void()> m_guideCompletionHandler;
    std::shared_ptr<StatusManager> m_status;
    HandOffExecutors m_executors { HandOffExecutors::standard() };
};
