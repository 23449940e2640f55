#pragma once

#include "NSWindow.h"
#include "NSWindowController.h"

#include <memory>

class DispatchWorkItem;
class QZWindowOperateView;
class SettingViewController;

// The settings window: 900 by 700 points without a visible title bar, centred, with its own close and
// miniaturize buttons. Closing only hides it; 0.1 s later the application becomes an accessory again (no Dock
// icon). Made once by StatusManager and kept for the life of the process; main thread.
class SettingWindowController : public NSWindowController, public NSWindowDelegate {
public:
    // A controller with its window and pages; the window is not shown.
    static std::shared_ptr<SettingWindowController> make();

    const std::shared_ptr<SettingViewController>& settingVc() const { return m_settingVc; }
    const std::shared_ptr<QZWindowOperateView>& operateView() const { return m_operateView; }

    bool windowShouldClose(NSWindow&) override;

    struct Parts;
    explicit SettingWindowController(Parts);

private:
    std::shared_ptr<SettingViewController> m_settingVc;
    std::shared_ptr<QZWindowOperateView> m_operateView;
    std::shared_ptr<DispatchWorkItem> m_accessoryPolicy;
};
