#pragma once

#include "QZFlipView.h"

#include <functional>
#include <memory>

class MenuView;
class NSButton;
class NSImageView;
class NSTextField;
class NSVisualEffectView;

// The settings window's dark translucent sidebar: the logo, the application's name and version, the rating
// link and the list of pages. Reports the chosen page index to switchHandler. Owned by SettingViewController;
// main thread.
class SwitchView : public QZFlipView {
    struct Passkey { };

public:
    using SwitchHandler = std::function<void(long index)>;

    static std::shared_ptr<SwitchView> withSwitchHandler(SwitchHandler handler, const NSRect& frame = {});
    explicit SwitchView(Passkey, const NSRect& frame);

    const SwitchHandler& switchHandler() const { return m_switchHandler; }
    void setSwitchHandler(SwitchHandler handler) { m_switchHandler = std::move(handler); }

    const std::shared_ptr<NSVisualEffectView>& visualEffectView();
    const std::shared_ptr<NSImageView>& logoView();
    const std::shared_ptr<NSTextField>& versionLabel();
    const std::shared_ptr<NSButton>& rateBtn();
    const std::shared_ptr<MenuView>& menuView();

    void layout() override;

private:
    SwitchHandler m_switchHandler;
    std::shared_ptr<NSVisualEffectView> m_visualEffectView;
    std::shared_ptr<NSImageView> m_logoView;
    std::shared_ptr<NSTextField> m_versionLabel;
    std::shared_ptr<NSButton> m_rateBtn;
    std::shared_ptr<MenuView> m_menuView;
};
