/*
 * Carries out a Snapbay tool by notification, since the two applications share no direct call. A
 * screenshot request is only a signal. The sticker tool first gets access to the folder, puts the
 * selected images on the drag pasteboard and signals last, so that the images are in place when
 * the notification arrives.
 */
#include "SnapbayToolModel.h"

#include "AppMacro.h"
#include "AppSettings.h"
#include "Async.h"
#include "Const.h"
#include "NSPasteboard.h"
#include "NSWorkspace.h"
#include "NotificationNames.h"
#include "QZCFNotificationCenter.h"
#include "QZFileAccess.h"
#include "QZLog.h"
#include "QZTool.h"
#include "String+Path.h"
#include "UTType.h"

namespace {

// Posts the notification to the running edition, else launches the installed one and posts 0.5 s later,
// else opens the App Store page.
void signalSnapbay(const std::string& notification)
{
    // Captures the text by value because the delayed call below runs after this function has
    // returned.
    auto post = [notification] { QZCFNotificationCenter::shared()->postCFNotification(notification); };
    if (AppIsRunning(kSnapbayProBundleIdentifier) || AppIsRunning(kSnapbayBundleIdentifier)) {
        post();
        return;
    }
    std::string name = AppIsInstalled(kSnapbayProBundleIdentifier) ? "Snapbay Pro"
        : AppIsInstalled(kSnapbayBundleIdentifier)                 ? "Snapbay"
                                                                   : "";
    if (name.empty()) {
        openUrl(kSnapbayAppStoreURL);
        return;
    }
    // The delay gives the new process time to start observing; if the launch fails, nothing is
    // posted.
    if (NSWorkspace::sharedWorkspace()->launchApplication(name))
        Async::after(0.5, post);
}

} // namespace

void SnapbayToolModel::execute(const std::vector<std::string>& urls) const
{
    QZLOG(
        "Snapbay execute \"" + rawValue(m_toolType) + "\" -> " + Value(Array(urls.begin(), urls.end())).description());
    if (m_toolType == SnapbayToolType::screenshot) {
        signalSnapbay(ScreenShotsByFernlakeGroup);
        return;
    }
    if (urls.empty())
        return;
    // Access is asked once, for the parent folder of the first path; the paths are copied into the
    // callback so that it does not depend on the caller's vector.
    QZFileAccess::shared()->requestAccess(String::deletingLastPathComponent(urls.front()), false, [urls](bool granted) {
        if (!granted)
            return;
        std::vector<std::shared_ptr<NSURL>> images;
        for (auto& path : urls) {
            auto url = String::fileUrl(path);
            // Files that are not images are skipped, so a mixed selection still sends its images.
            if (fileConforms(*url, kUTTypeImage))
                images.push_back(url);
        }
        if (images.empty())
            return;
        auto pasteboard = NSPasteboard::pasteboardWithName(NSPasteboardNameDrag);
        pasteboard->clearContents();
        if (!pasteboard->writeObjects(images))
            return;
        signalSnapbay(PinFromPasteboardByClickora);
    });
}
