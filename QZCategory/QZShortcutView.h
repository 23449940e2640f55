#pragma once

#include "NSView.h"
#include "QZShortcut.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NSButton;
class QZShortcutConfig;

// The control with which a user sets a keyboard shortcut: a button showing the current shortcut that, once
// clicked, records the next key combination, checks it with the hot-key manager and hands an accepted one
// to the owner's changed handler; two small image buttons at its right end end recording or delete the
// shortcut. While recording, the shortcut being replaced is paused in the manager. Registering the accepted
// shortcut is the owner's business. Main thread.
class QZShortcutView : public NSView {
public:
    using ChangedHandler = std::function<void(QZShortcutView&, const QZShortcutRef&)>;

    explicit QZShortcutView(NSRect frame = {});
    ~QZShortcutView() override;
    // The view with its three buttons.
    static std::shared_ptr<QZShortcutView> create(NSRect frame = {});

    const QZShortcutRef& shortcut() const { return m_shortcut; }
    void setShortcut(QZShortcutRef);
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }
    // None: the manager's configuration.
    const std::shared_ptr<QZShortcutConfig>& config() const { return m_config; }
    void setConfig(std::shared_ptr<QZShortcutConfig>);

    bool recording() const { return m_recording; }
    // Every assignment (also of the current value) refreshes the title and installs or removes the monitors.
    void setRecording(bool);

    // Button actions.
    void beginEdit(const NSObjectRef& sender);
    void recoverShortcut();
    void clearShortcut();

    const std::shared_ptr<NSButton>& shortcutBtn();
    const std::shared_ptr<NSButton>& recoverBtn();
    const std::shared_ptr<NSButton>& clearBtn();
    const std::vector<NSObjectRef>& monitorArr() const { return m_monitorArr; }

    void layout() override;
    // Refreshes the icons and the title; runs before every drawing and after each setter.
    void updateLayer();
    void viewWillDraw() override;
    void viewDidChangeEffectiveAppearance() override;
    const SelectorTable* selectorTable() const override;

private:
    void initialize();
    void addMonitors();
    void removeMonitors();
    void updateBtnsImage();
    void updateBtnTitle();
    void setShortcutButton(const std::string& title, const std::optional<std::string>& toolTip);
    const QZShortcutConfig& effectiveConfig() const;
    std::shared_ptr<NSEvent> handleKeyEvent(const std::shared_ptr<NSEvent>&);
    void handleLocalMouseDown(const NSEvent&);
    void reportChange(const QZShortcutRef&);

    QZShortcutRef m_shortcut;
    ChangedHandler m_changedHandler;
    std::shared_ptr<QZShortcutConfig> m_config;
    std::shared_ptr<NSButton> m_shortcutBtn;
    std::shared_ptr<NSButton> m_recoverBtn;
    std::shared_ptr<NSButton> m_clearBtn;
    std::vector<NSObjectRef> m_monitorArr;
    bool m_recording { false };
    // The shortcut this recorder put on the manager's pause list, to take off again when recording ends.
    QZShortcutRef m_pausedShortcut;
};
