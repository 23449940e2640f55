#pragma once

#include "BaseViewController.h"

#include <memory>

class DispatchWorkItem;
class NSTabView;
class NSVisualEffectView;
class SwitchView;

// The settings window's root: a translucent background, the sidebar and a borderless tab view with one page
// per sidebar entry (a tab's index is its entry's tag). Each time it comes on screen it shows the Dock icon and,
// half a second later, leads the user to enable the Finder extension when it is off. Owned by
// SettingWindowController; main thread.
class SettingViewController : public BaseViewController {
public:
    static constexpr CGFloat kWidth = 900;
    static constexpr CGFloat kHeight = 700;
    static constexpr CGFloat kSidebarWidth = 200;

    const std::shared_ptr<NSVisualEffectView>& visualEffectView();
    const std::shared_ptr<SwitchView>& switchView();
    const std::shared_ptr<NSTabView>& tabView();

    // The sheet on the versions whose extension settings cannot enable it, the alert on every other.
    virtual void showExtensionPrompt();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;
    void viewDidAppear() override;

private:
    std::shared_ptr<NSVisualEffectView> m_visualEffectView;
    std::shared_ptr<SwitchView> m_switchView;
    std::shared_ptr<NSTabView> m_tabView;
    std::shared_ptr<DispatchWorkItem> m_extensionCheck;
};
