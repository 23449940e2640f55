/*
 * Probes the privacy permissions, opens their settings panes and runs the window that asks for
 * them. One repeating timer drives the window: monitorPermissionAuth probes on its ticks and opens
 * the window when something is missing, while showPermissionAuth opens it without probing first.
 * Each tick refreshes or creates the window, whose handlers report back here to close it, skip or
 * quit. The timer, the window controller and the tick counters are shared by these paths, so
 * starting either mode first stops the previous timer.
 */
#include "QZPermissionManager.h"

#include "Accessibility.h"
#include "CGEvent.h"
#include "CGWindowList.h"
#include "NSAlert.h"
#include "NSBitmapImageRep.h"
#include "NSProcessInfo.h"
#include "NSRunningApplication.h"
#include "NSString.h"
#include "NSTimer.h"
#include "NSURL.h"
#include "NSWindow.h"
#include "NSWorkspace.h"
#include "PlatformPaths.h"
#include "ProtectedFiles.h"
#include "QZLog.h"
#include "QZPermissionResources.h"
#include "QZPermissionViewController.h"
#include "QZPermissionWindowController.h"
#include "Selector.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace {

const std::string kPrivacyPane = "x-apple.systempreferences:com.apple.preference.security?";

// The query names the pane and is appended to the common prefix. Nothing happens when the result
// is not a valid URL.
void openPane(const std::string& query)
{
    if (auto url = NSURL::URLWithString(kPrivacyPane + query))
        NSWorkspace::sharedWorkspace()->openURL(*url);
}

// These names must match the entries in selectorTable, since checkPermission calls the opener by
// name.
const char* openerSelector(QZPermissionAuthType type)
{
    switch (type) {
    case QZPermissionAuthType::accessibility:
        return "openPrivacyAccessibilitySetting";
    case QZPermissionAuthType::fullDiskAccess:
        return "openFullDiskAccessSetting";
    case QZPermissionAuthType::screenCapture:
        return "openScreenCaptureSetting";
    case QZPermissionAuthType::none:
        break;
    }
    return nullptr;
}

// Gives the strings key of the explanation shown by checkPermission. The none case does not get
// that far, as its probe has no answer and counts as granted.
const char* tipKey(QZPermissionAuthType type)
{
    switch (type) {
    case QZPermissionAuthType::accessibility:
        return "Accessibility Tips";
    case QZPermissionAuthType::fullDiskAccess:
        return "Full disk access Tips";
    case QZPermissionAuthType::screenCapture:
        return "ScreenCapture Tips";
    case QZPermissionAuthType::none:
        break;
    }
    return "";
}

} // namespace

std::shared_ptr<QZPermissionManager> QZPermissionManager::shared()
{
    // Made at the first call and kept until the process ends. It must be owned by a shared
    // pointer, because the timers and handlers below obtain weak references through
    // shared_from_this.
    static const auto instance = makeObject<QZPermissionManager>();
    return instance;
}

QZPermissionManager::~QZPermissionManager()
{
    // The run loop keeps a repeating timer alive, so dropping the pointer alone would leave it
    // firing.
    if (m_monitorTimer)
        m_monitorTimer->invalidate();
}

const SelectorTable* QZPermissionManager::selectorTable() const
{
    static const SelectorTable table(NSObject::selectorTable(),
        {
            SelectorTable::action(
                "openPrivacyAccessibilitySetting", &QZPermissionManager::openPrivacyAccessibilitySetting),
            SelectorTable::action("openScreenCaptureSetting", &QZPermissionManager::openScreenCaptureSetting),
            SelectorTable::action("openFullDiskAccessSetting", &QZPermissionManager::openFullDiskAccessSetting),
        });
    return &table;
}

// MARK: Probes

std::optional<bool> QZPermissionManager::probe(QZPermissionAuthType type) const
{
    // No answer for none means there is nothing to ask for. Each caller decides what that counts
    // as: the checks here take it as granted.
    switch (type) {
    case QZPermissionAuthType::accessibility:
        return getPrivacyAccessibilityIsEnabled();
    case QZPermissionAuthType::fullDiskAccess:
        return getFullDiskAccessIsEnabled();
    case QZPermissionAuthType::screenCapture:
        return getScreenCaptureIsEnabled();
    case QZPermissionAuthType::none:
        break;
    }
    return std::nullopt;
}

bool QZPermissionManager::getPrivacyAccessibilityIsEnabled() const { return AXIsProcessTrusted(); }

// There is no direct query, so access is inferred by opening protected files for reading. The
// first that opens proves it. A missing file and a refused one look the same, which is why several
// are tried before the answer is false.
bool QZPermissionManager::getFullDiskAccessIsEnabled() const
{
    std::string home;
    std::string userLibrary;
    if (std::getenv("APP_SANDBOX_CONTAINER_ID")) {
        // Inside the sandbox the home directory is the container; the real one comes from the user record.
        auto* record = getpwuid(getuid());
        // The user record may be absent or carry no directory; without a home no user path can be
        // built, so the answer is false.
        if (!record || !record->pw_dir || !*record->pw_dir) {
            QZLOG("Failed to retrieve home directory in sandbox mode.");
            return false;
        }
        home = record->pw_dir;
        userLibrary = PlatformPaths::libraryDirectoryOfHome(home);
    } else {
        userLibrary = PlatformPaths::libraryDirectory();
    }
    auto system = PlatformPaths::systemLibraryDirectory();
    const std::string candidates[] = {
        userLibrary + "/Safari/CloudTabs.db",
        userLibrary + "/Safari/Bookmarks.plist",
        system + "/Application Support/com.apple.TCC/TCC.db",
        system + "/Preferences/com.apple.TimeMachine.plist",
    };
    for (auto& candidate : candidates) {
        int descriptor = openProtectedFile(candidate, O_RDONLY, home);
        if (descriptor >= 0) {
            // Only the fact that it opened matters; the descriptor is closed at once so that
            // repeated probes do not use up descriptors.
            close(descriptor);
            return true;
        }
    }
    return false;
}

// Since macOS 10.15 the titles of other applications' windows are readable only with the
// screen-recording permission. One such title therefore proves the grant, and none at all is taken
// as a refusal.
bool QZPermissionManager::getScreenCaptureIsEnabled() const
{
    // Earlier systems have no such permission, so nothing can be missing.
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 10, 15, 0 }))
        return true;
    auto ownPid = std::int64_t(getpid());
    auto windows = CGWindowListCopyWindowInfo(kCGWindowListExcludeDesktopElements, kCGNullWindowID);
    for (auto& window : windows) {
        auto* description = window.dictionary();
        if (!description)
            return false;
    }
    for (auto& window : windows) {
        auto* name = window.find(kCGWindowName);
        // A window without a title proves nothing either way, so the search goes on.
        if (!name || !name->string() || name->string()->empty())
            continue;
        auto* owner = window.find(kCGWindowOwnerPID);
        auto pid = owner ? owner->toInt64() : std::nullopt;
        // The range is checked before the cast to pid_t, which would otherwise cut a large number
        // down to some other process. The application's own windows are skipped because their
        // titles are readable without the permission.
        if (!pid || *pid < INT32_MIN || *pid > INT32_MAX || *pid == ownPid)
            continue;
        auto application = NSRunningApplication::runningApplicationWithProcessIdentifier(pid_t(*pid));
        if (!application)
            continue;
        auto executable = application->executableURL();
        // The Dock's windows are not accepted as proof, nor are those of a process whose
        // executable is unknown.
        if (!executable || NSString::lastPathComponent(executable->path()) == "Dock")
            continue;
        return true;
    }
    return false;
}

// MARK: Asking

bool QZPermissionManager::checkPermissionAuth(const std::vector<QZPermissionAuthType>& authTypes) const
{
    // Stops at the first permission that is missing. An empty list passes, and so does none.
    for (auto type : authTypes) {
        if (!probe(type).value_or(true))
            return false;
    }
    return true;
}

// Like checkPermissionAuth, but for models: null entries are skipped, and an empty list counts as
// granted.
bool QZPermissionManager::listGranted(const std::vector<QZPermissionModelRef>& list) const
{
    for (auto& model : list) {
        if (model && !probe(model->authType()).value_or(true))
            return false;
    }
    return true;
}

// Judges the stored list, which monitorPermissionAuth replaces on each call.
bool QZPermissionManager::allAuthPassed() const { return listGranted(m_authTypes); }

// Blocks in a modal alert when the permission is missing. The result is false even if the user
// chooses to authorize, because the grant is made later in the system settings; call again to
// learn the outcome.
bool QZPermissionManager::checkPermission(QZPermissionAuthType authType)
{
    if (probe(authType).value_or(true))
        return true;
    auto alert = makeObject<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(permissionText("Kind tips"));
    alert->setInformativeText(permissionTextWithAppName(tipKey(authType)));
    alert->addButtonWithTitle(permissionText("To Authorize"));
    alert->addButtonWithTitle(permissionText("Cancel"));
    if (alert->runModal() == NSAlertFirstButtonReturn) {
        auto* selector = openerSelector(authType);
        // The selector is null for a type without a pane, so it is tested before use.
        if (selector && respondsToSelector(selector))
            performSelector(selector);
    }
    return false;
}

// MARK: Privacy panes

void QZPermissionManager::openPrivacyAccessibilitySetting()
{
    openPane("Privacy_Accessibility");
    // A mouse-up at the pointer, so that no button stays pressed while the pane comes up.
    auto probe = CGEventCreate(nullptr);
    // The blank event serves only to read the pointer's position; without it there is no place to
    // send the mouse-up.
    if (!probe)
        return;
    if (auto up = CGEventCreateMouseEvent(nullptr, kCGEventLeftMouseUp, CGEventGetLocation(probe), kCGMouseButtonLeft))
        CGEventPost(kCGHIDEventTap, up);
}

void QZPermissionManager::openFullDiskAccessSetting() { openPane("Privacy_AllFiles"); }

// The image itself is discarded. It is requested before the pane opens, so that the application
// can already be listed when the user looks.
void QZPermissionManager::openScreenCaptureSetting()
{
    // Asking for a screen image is what lists the application in the screen-recording pane.
    CGWindowListCreateImage(
        CGRect { { 0, 0 }, { 1, 1 } }, kCGWindowListOptionOnScreenOnly, kCGNullWindowID, kCGWindowImageDefault);
    openPane("Privacy_ScreenCapture");
}

// MARK: Watching

void QZPermissionManager::stopTimer()
{
    // With no timer running this does nothing, so callers may stop first without asking.
    if (m_monitorTimer)
        m_monitorTimer->invalidate();
    m_monitorTimer = nullptr;
}

// Replaces the list and the running timer. The timer ticks every second whatever repeatSeconds is;
// monitorTick counts the ticks to get the longer period. A value of zero or less selects
// continuous watching.
void QZPermissionManager::monitorPermissionAuth(const std::vector<QZPermissionModelRef>& authTypes, long repeatSeconds)
{
    m_authTypes = authTypes;
    stopTimer();
    // Held weakly, so the timer's block does not keep the manager alive; a tick after its end does
    // nothing.
    std::weak_ptr<QZPermissionManager> weakSelf = std::static_pointer_cast<QZPermissionManager>(shared_from_this());
    m_monitorTimer = NSTimer::scheduledTimerWithTimeInterval(
        1.0, true, [weakSelf, authTypes, repeatSeconds](const std::shared_ptr<NSTimer>&) {
            if (auto self = weakSelf.lock())
                self->monitorTick(authTypes, repeatSeconds);
        });
}

void QZPermissionManager::monitorTick(const std::vector<QZPermissionModelRef>& list, long repeatSeconds)
{
    // Periodic mode. With repeatSeconds 5 and the counters at zero, ticks 1 to 4 only refresh an
    // open window and tick 5 probes. Failures at ticks 5, 10 and 15 bring the retry count to 3, so
    // the window appears at tick 15.
    if (repeatSeconds > 0) {
        m_second += 1;
        if (m_second < repeatSeconds) {
            refreshWindow();
            return;
        }
        m_second = 0;
        if (listGranted(m_authTypes)) {
            if (m_permissionWC)
                closePermissionAuth();
            // The timer keeps running here, so a permission withdrawn later is noticed in a later
            // round.
            return;
        }
        m_retryCount += 1;
        if (m_retryCount < 3)
            return;
        m_retryCount = 0;
        // An open window is kept and only brought forward; a second one would replace the
        // controller held here.
        if (!m_permissionWC)
            createWindow(list, HandlerKind::periodic);
        orderWindowFront();
        return;
    }
    // Continuous mode probes on each tick and ends for good once everything is granted. If no
    // window was open at that point, the handler for passed permissions is not called from here.
    if (listGranted(m_authTypes)) {
        stopTimer();
        if (m_permissionWC)
            closePermissionAuth();
        return;
    }
    if (m_permissionWC)
        refreshWindow();
    else
        createWindow(list, HandlerKind::continuous);
    // The refresh above may have closed the window, which is why orderWindowFront tests the
    // controller again.
    orderWindowFront();
}

// The window appears at the first tick, about a second after the call, even if everything is
// already granted. The list is copied into the block, so the caller's vector need not outlive the
// call.
void QZPermissionManager::showPermissionAuth(const std::vector<QZPermissionModelRef>& authTypes)
{
    stopTimer();
    std::weak_ptr<QZPermissionManager> weakSelf = std::static_pointer_cast<QZPermissionManager>(shared_from_this());
    m_monitorTimer
        = NSTimer::scheduledTimerWithTimeInterval(1.0, true, [weakSelf, authTypes](const std::shared_ptr<NSTimer>&) {
              if (auto self = weakSelf.lock())
                  self->showTick(authTypes);
          });
}

void QZPermissionManager::showTick(const std::vector<QZPermissionModelRef>& list)
{
    // Nothing is probed here; the end comes from the handlers that createWindow attached for the
    // continuous kind.
    if (m_permissionWC)
        refreshWindow();
    else
        createWindow(list, HandlerKind::continuous);
    orderWindowFront();
}

void QZPermissionManager::refreshWindow()
{
    // The refresh may end watching and drop the window; keep it alive until the call returns.
    if (auto controller = m_permissionWC)
        controller->permissionVc()->refreshPermissionState();
}

void QZPermissionManager::orderWindowFront()
{
    // The local copy keeps the controller alive during the call. orderFrontRegardless raises the
    // window even when the application is not active.
    if (auto controller = m_permissionWC) {
        if (auto window = controller->window())
            window->orderFrontRegardless();
    }
}

// Makes the window and attaches its handlers before the list is loaded, so none is missing once
// the rows exist. The handlers hold the manager weakly, as the manager owns the controller and a
// strong reference would form a cycle. The kind decides whether watching goes on after the window
// closes.
void QZPermissionManager::createWindow(const std::vector<QZPermissionModelRef>& list, HandlerKind kind)
{
    auto controller = QZPermissionWindowController::create();
    m_permissionWC = controller;
    auto viewController = controller->permissionVc();
    std::weak_ptr<QZPermissionManager> weakSelf = std::static_pointer_cast<QZPermissionManager>(shared_from_this());
    // The periodic kind closes the window but leaves the timer running, so the rounds continue.
    if (kind == HandlerKind::periodic) {
        viewController->setAllAuthPassedHandler([weakSelf] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (auto open = self->m_permissionWC)
                open->close();
            self->m_permissionWC = nullptr;
            if (self->m_allAuthPassedHandler)
                self->m_allAuthPassedHandler();
        });
    } else {
        viewController->setAllAuthPassedHandler([weakSelf] {
            if (auto self = weakSelf.lock()) {
                // Stopped before closing; another tick would find no window and create a new one.
                self->stopTimer();
                self->closePermissionAuth();
            }
        });
        // Covers a window closed directly: watching ends with it, or the next tick would open it
        // again.
        controller->setCloseHandler([weakSelf] {
            if (auto self = weakSelf.lock()) {
                self->stopTimer();
                self->m_permissionWC = nullptr;
            }
        });
    }
    viewController->setSkipHandler([weakSelf] {
        if (auto self = weakSelf.lock())
            self->skipPermissionAuth();
    });
    viewController->setQuitHandler([weakSelf] {
        // The handler is looked up when quitting is requested, so it may be set or changed after
        // the window was made. Neither the window nor the timer is touched here.
        if (auto self = weakSelf.lock(); self && self->m_quitHandler)
            self->m_quitHandler();
    });
    viewController->setAuthTypes(list);
    viewController->reloadItems();
}

void QZPermissionManager::closePermissionAuth()
{
    // Closing can run the close handler, which clears m_permissionWC; the local copy keeps the
    // controller alive until close returns.
    if (auto controller = m_permissionWC)
        controller->close();
    // Cleared before the handler runs, so code called from it already finds no window here.
    m_permissionWC = nullptr;
    if (m_allAuthPassedHandler)
        m_allAuthPassedHandler();
}

void QZPermissionManager::skipPermissionAuth()
{
    if (auto controller = m_permissionWC)
        controller->close();
    m_permissionWC = nullptr;
    // The timer must stop too, or a later tick could bring the skipped window back.
    stopTimer();
    // Set before the handler is called, so the handler already sees the skip recorded.
    m_skipped = true;
    if (m_skipHandler)
        m_skipHandler();
}
