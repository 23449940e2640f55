/*
 * Drives the application's start, URL opening, reopening and end. Launch sets up the defaults
 * groups and file access before AppManager starts, directly or once the guide finishes. URLs that
 * arrive before the manager has a config collect in m_openUrls, which is given to start; later
 * ones go straight to the manager.
 */
#include "AppDelegate.h"

#include "AppManager.h"
#include "AppSettings.h"
#include "Config.h"
#include "Const.h"
#include "MenuModelServices.h"
#include "QZAppRating.h"
#include "QZFileAccess.h"
#include "QZTelemetry.h"
#include "QZUserDefaults.h"
#include "SelectionHandOff.h"
#include "SettingWindowController.h"
#include "StatusManager.h"
#include "__QZLog.h"

void AppDelegate::applicationDidFinishLaunching(const std::shared_ptr<NSNotification>&)
{
    QZAppRating::showWith(kAppStoreIdentifier, 10, 3, 365, 10.0);

    auto& defaults = QZUserDefaults::shared();
    defaults.setGroupName(kAppGroupIdentifier);
    defaults.addGroupWithName(kPackwellGroupIdentifier);

    auto fileAccess = QZFileAccess::shared();
    fileAccess->setAllowRootOption(true);
    fileAccess->loadAllAccessPath();
    // The records' folder requests go through the application's grants.
    MenuModelServices::shared().useFolderAccessGrants();

    auto manager = AppManager::shared();
    // When the manager cannot start, neither the guide nor start runs, but telemetry and the key
    // monitor below still do.
    if (manager->canStart()) {
        if (manager->needsGuide()) {
            // Held weakly, so the guide's callback neither keeps the delegate alive nor uses one
            // that is gone.
            std::weak_ptr<AppDelegate> weakThis = std::dynamic_pointer_cast<AppDelegate>(shared_from_this());
            manager->showGuide([weakThis] {
                auto self = weakThis.lock();
                if (!self)
                    return;
                // Every URL held until the guide finishes.
                AppManager::shared()->start(self->m_openUrls);
            });
        } else {
            manager->start(m_openUrls);
        }
    }

    QZTelemetry::start();
    __QZLog::shared()->addKeyMonitor();
}

void AppDelegate::applicationOpenURLs(NSApplication&, const URLList& urls)
{
    auto manager = AppManager::shared();
    if (manager->config()) {
        m_openUrls.reset();
        manager->openWithUrls(urls);
        return;
    }
    // Each URL is a click of its own, so a later batch joins the earlier ones instead of replacing them.
    if (!m_openUrls)
        m_openUrls = URLList {};
    // Arrival order is kept: batches [a] and [b, c] become [a, b, c].
    m_openUrls->insert(m_openUrls->end(), urls.begin(), urls.end());
}

bool AppDelegate::applicationShouldHandleReopen(NSApplication&, bool)
{
    NSApp()->activate(true);
    if (auto window = AppManager::shared()->status()->settingWc()->window())
        window->makeKeyAndOrderFront(nullptr);
    return true;
}

// The flag has no effect, since the reopen handler ignores that parameter.
void AppDelegate::showSetting(const NSObjectRef&) { applicationShouldHandleReopen(*NSApp(), true); }

void AppDelegate::applicationWillTerminate(const std::shared_ptr<NSNotification>&)
{
    // The marks of taken tokens live in memory only and a delayed removal may not run before the
    // process ends, so the file is cleared now.
    SelectionHandOff::removeTakenEntries();
}
