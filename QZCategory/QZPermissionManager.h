#pragma once

#include "NSObject.h"
#include "QZPermissionAuthType.h"
#include "QZPermissionModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSTimer;
class QZPermissionWindowController;

// Answers whether the process holds the accessibility, full disk access and screen recording permissions,
// asks for a missing one with an alert that can open its privacy pane, and can watch a list of required
// permissions on a one-second timer, showing the permission window until all are granted, the user skips
// or quits. One shared instance for the life of the process; main thread only.
class QZPermissionManager : public NSObject {
public:
    using Handler = std::function<void()>;

    static std::shared_ptr<QZPermissionManager> shared();

    QZPermissionManager() = default;
    ~QZPermissionManager() override;

    bool allAuthPassed() const;
    bool isSkipped() const { return m_skipped; }

    const Handler& skipHandler() const { return m_skipHandler; }
    void setSkipHandler(Handler handler) { m_skipHandler = std::move(handler); }
    const Handler& quitHandler() const { return m_quitHandler; }
    void setQuitHandler(Handler handler) { m_quitHandler = std::move(handler); }
    const Handler& allAuthPassedHandler() const { return m_allAuthPassedHandler; }
    void setAllAuthPassedHandler(Handler handler) { m_allAuthPassedHandler = std::move(handler); }
    const std::optional<std::string>& tutorialLink() const { return m_tutorialLink; }
    void setTutorialLink(std::optional<std::string> link) { m_tutorialLink = std::move(link); }
    long second() const { return m_second; }
    void setSecond(long second) { m_second = second; }
    long retryCount() const { return m_retryCount; }
    void setRetryCount(long count) { m_retryCount = count; }

    // Watches the list: with `repeatSeconds` > 0 it checks every that many ticks and shows the window after
    // three failed checks; otherwise it checks every tick and shows the window at once.
    void monitorPermissionAuth(const std::vector<QZPermissionModelRef>& authTypes, long repeatSeconds);
    // True when every type is granted (in order, stopping at the first missing one); `none` counts as granted.
    bool checkPermissionAuth(const std::vector<QZPermissionAuthType>& authTypes) const;
    // Shows the window for the list at the next tick and keeps it forward until its rows are all granted.
    void showPermissionAuth(const std::vector<QZPermissionModelRef>& authTypes);
    // True at once when granted (or `none`); otherwise asks with an alert and answers false.
    bool checkPermission(QZPermissionAuthType authType);

    bool getPrivacyAccessibilityIsEnabled() const;
    bool getScreenCaptureIsEnabled() const;
    bool getFullDiskAccessIsEnabled() const;
    // The probe of a type; `none` has none and answers nothing.
    std::optional<bool> probe(QZPermissionAuthType) const;

    void openPrivacyAccessibilitySetting();
    void openScreenCaptureSetting();
    void openFullDiskAccessSetting();

    const std::shared_ptr<QZPermissionWindowController>& permissionWC() const { return m_permissionWC; }
    void setPermissionWC(std::shared_ptr<QZPermissionWindowController> controller)
    {
        m_permissionWC = std::move(controller);
    }
    const std::vector<QZPermissionModelRef>& authTypes() const { return m_authTypes; }
    void setAuthTypes(std::vector<QZPermissionModelRef> authTypes) { m_authTypes = std::move(authTypes); }
    const std::shared_ptr<NSTimer>& monitorTimer() const { return m_monitorTimer; }
    void setMonitorTimer(std::shared_ptr<NSTimer> timer) { m_monitorTimer = std::move(timer); }
    bool skipped() const { return m_skipped; }
    void setSkipped(bool skipped) { m_skipped = skipped; }

    void closePermissionAuth();
    void skipPermissionAuth();

    const SelectorTable* selectorTable() const override;

private:
    enum class HandlerKind { periodic, continuous };
    bool listGranted(const std::vector<QZPermissionModelRef>&) const;
    void monitorTick(const std::vector<QZPermissionModelRef>& list, long repeatSeconds);
    void showTick(const std::vector<QZPermissionModelRef>& list);
    void createWindow(const std::vector<QZPermissionModelRef>& list, HandlerKind);
    void refreshWindow();
    void orderWindowFront();
    void stopTimer();

    Handler m_skipHandler;
    Handler m_quitHandler;
    Handler m_allAuthPassedHandler;
    std::optional<std::string> m_tutorialLink;
    long m_second { 0 };
    long m_retryCount { 0 };
    std::shared_ptr<QZPermissionWindowController> m_permissionWC;
    std::vector<QZPermissionModelRef> m_authTypes;
    std::shared_ptr<NSTimer> m_monitorTimer;
    bool m_skipped { false };
};
