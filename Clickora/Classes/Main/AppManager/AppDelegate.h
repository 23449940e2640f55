#pragma once

#include "NSApplication.h"
#include "NSObject.h"
#include "NSURL.h"

#include <memory>
#include <optional>
#include <vector>

// The application's delegate: runs the start-up sequence when launching has finished and passes the URLs the
// system opens to the coordinator, holding them while the start has not finished. Owned by main for the life
// of the process; main thread.
class AppDelegate : public NSObject, public NSApplicationDelegate {
public:
    using URLList = std::vector<std::shared_ptr<NSURL>>;

    // URLs that arrived before the settings record existed, every batch in arrival order.
    const std::optional<URLList>& openUrls() const { return m_openUrls; }

    void applicationWillFinishLaunching(const std::shared_ptr<NSNotification>&) override { }
    void applicationDidFinishLaunching(const std::shared_ptr<NSNotification>&) override;
    void applicationOpenURLs(NSApplication&, const URLList& urls) override;
    // Activates the application and brings the settings window to the front.
    bool applicationShouldHandleReopen(NSApplication&, bool hasVisibleWindows) override;
    // The same as reopen.
    void showSetting(const NSObjectRef& sender);
    // Removes the selections of the clicks carried out from the group suite at once.
    void applicationWillTerminate(const std::shared_ptr<NSNotification>&) override;
    bool applicationSupportsSecureRestorableState(NSApplication&) const { return true; }

private:
    std::optional<URLList> m_openUrls;
};
