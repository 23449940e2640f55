#pragma once

#include "NSViewController.h"

#include <memory>
#include <optional>
#include <string>

class NSButton;
class NSScrollView;
class NSTextView;
class NSVisualEffectView;

// The content of the update window: the release notes in a scroll view over a blurred background, and the
// "Skip This Version", "Cancel" and "Update" buttons. Owned by the update window controller; main thread.
class QZUpdateViewController : public NSViewController {
public:
    QZUpdateViewController() = default;

    const std::optional<std::string>& info() const { return m_info; }
    // Fills the text view and fits the window's height to the notes.
    void setInfo(std::optional<std::string> info);
    const std::optional<std::string>& newVersion() const { return m_newVersion; }
    void setNewVersion(std::optional<std::string> version) { m_newVersion = std::move(version); }
    bool showSkipButton() const { return m_showSkipButton; }
    void setShowSkipButton(bool show) { m_showSkipButton = show; }

    // Closes the window and remembers the offered version as skipped.
    void skip();
    void cancel();
    // Opens the product in the store when its address is valid, then closes the window.
    void update();

    // Made on first use.
    const std::shared_ptr<NSVisualEffectView>& effectView();
    const std::shared_ptr<NSScrollView>& scrollView();
    const std::shared_ptr<NSTextView>& infoView();
    const std::shared_ptr<NSButton>& skipBtn();
    const std::shared_ptr<NSButton>& cancelBtn();
    const std::shared_ptr<NSButton>& updateBtn();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayout() override;
    const SelectorTable* selectorTable() const override;

private:
    void closeWindow();

    std::optional<std::string> m_info;
    std::optional<std::string> m_newVersion;
    bool m_showSkipButton { true };
    std::shared_ptr<NSVisualEffectView> m_effectView;
    std::shared_ptr<NSScrollView> m_scrollView;
    std::shared_ptr<NSTextView> m_infoView;
    std::shared_ptr<NSButton> m_skipBtn;
    std::shared_ptr<NSButton> m_cancelBtn;
    std::shared_ptr<NSButton> m_updateBtn;
};
