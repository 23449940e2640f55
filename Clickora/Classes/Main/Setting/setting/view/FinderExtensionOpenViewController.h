#pragma once

#include "BaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

class NSButton;
class NSImageView;
class NSTextField;
class NSTimer;
class NSVisualEffectView;

// The content of the extension prompt: a guide picture, the explanation, the exact command it will put on the
// pasteboard with the note that it restarts the Finder, and after a forced wait of six seconds the buttons
// "Close" and "Open Terminal" (which opens Terminal and copies the command). Owned by its
// FinderExtensionOpenWindow; main thread.
class FinderExtensionOpenViewController : public BaseViewController {
public:
    static constexpr CGFloat kWidth = 500;
    static constexpr CGFloat kHeight = 500;
    static constexpr std::int32_t kCountdown = 6;

    ~FinderExtensionOpenViewController() override;

    // The command that enables the extension and restarts the Finder, as the pasteboard gets it.
    static std::string enableCommand();

    const std::shared_ptr<NSTimer>& timer() const { return m_timer; }
    std::int32_t second() const { return m_second; }

    const std::shared_ptr<NSVisualEffectView>& visualEffectView();
    const std::shared_ptr<NSImageView>& guideView();
    const std::shared_ptr<NSTextField>& titleLabel();
    // The command itself and what it does, shown before anything can be run.
    const std::shared_ptr<NSTextField>& commandLabel();
    const std::shared_ptr<NSButton>& closeBtn();
    const std::shared_ptr<NSButton>& terminalBtn();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;

private:
    void tick();
    void openTerminal();
    void endSheet();

    std::shared_ptr<NSTimer> m_timer;
    std::int32_t m_second { kCountdown };
    std::shared_ptr<NSVisualEffectView> m_visualEffectView;
    std::shared_ptr<NSImageView> m_guideView;
    std::shared_ptr<NSTextField> m_titleLabel;
    std::shared_ptr<NSTextField> m_commandLabel;
    std::shared_ptr<NSButton> m_closeBtn;
    std::shared_ptr<NSButton> m_terminalBtn;
};
