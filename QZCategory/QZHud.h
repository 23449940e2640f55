#pragma once

#include "QZHudConfig.h"
#include "QZHudStyle.h"
#include "QZHudWindow.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CIFilter;
class NSImage;
class NSImageView;
class NSTextField;
class NSView;
class QZHudContentView;

// The transient message overlay: a rounded blurred panel centred over a target window, with an icon, a
// spinner, a progress pie or a caller's view above a wrapped text, hidden after an optional delay. While it is
// up, an almost invisible blocker window covers the target and swallows its clicks; dragging over the blocker
// moves the target with everything on it. The target keeps its blockers and each blocker its panel until the
// panel is hidden; a scheduled hiding keeps the panel until it has run. Main thread.
class QZHud : public QZHudWindow {
    struct Passkey { };

public:
    using CompletionHandler = std::function<void()>;
    // Seconds; none or negative: the panel stays until it is hidden explicitly.
    using Delay = std::optional<double>;

    static constexpr long kSuccessIconTag = 10000;
    static constexpr long kErrorIconTag = 20000;

    // The defaults read when a panel is created.
    static const QZHudConfig& config();
    static void setConfig(QZHudConfig);

    // A new, unshown panel (the platform's no-argument initialiser).
    static std::shared_ptr<QZHud> create();
    explicit QZHud(Passkey);
    ~QZHud() override;

    QZHudStyle style() const { return m_style; }
    // Applies the style at once; followSystem is replaced by what it resolves to.
    void setStyle(QZHudStyle);

    // Type-level forms. No window: the key window. Each returns the new panel; without any window it is never
    // shown, and its completion handler still runs after the delay.
    static std::shared_ptr<QZHud> showSuccess(const std::string& text, const std::shared_ptr<NSWindow>& window,
        Delay hideAfter, CompletionHandler completionHandler = nullptr);
    static std::shared_ptr<QZHud> showError(const std::string& text, const std::shared_ptr<NSWindow>& window,
        Delay hideAfter, CompletionHandler completionHandler = nullptr);
    static std::shared_ptr<QZHud> showText(const std::string& text, const std::shared_ptr<NSWindow>& window,
        Delay hideAfter, CompletionHandler completionHandler = nullptr);
    // Never hides by itself.
    static std::shared_ptr<QZHud> showLoading(const std::string& text, const std::shared_ptr<NSWindow>& window);
    // Without text the percentage is shown. Never hides by itself.
    static std::shared_ptr<QZHud> showProgress(
        float progress, const std::optional<std::string>& text, const std::shared_ptr<NSWindow>& window);
    static std::shared_ptr<QZHud> showCustomView(const std::shared_ptr<NSView>& view, const std::string& text,
        const std::shared_ptr<NSWindow>& window, Delay hideAfter, CompletionHandler completionHandler = nullptr);
    // Hides every panel over the window (none: the key window) or over any of its descendant child windows.
    static void hideHUDForWindow(const std::shared_ptr<NSWindow>& window);
    static void hideHUD(const std::shared_ptr<QZHud>& hud);

    // Instance forms, on a panel a show operation returned.
    // Replaces the completion handler, then hides after the delay, or at once for none or a negative delay.
    void hide(Delay after, CompletionHandler completionHandler = nullptr);
    // Replaces the text; the custom view stays.
    void showLoading(const std::string& text);
    void showText(const std::string& text, Delay hideAfter, CompletionHandler completionHandler = nullptr);
    void showSuccess(const std::string& text, Delay hideAfter, CompletionHandler completionHandler = nullptr);
    void showError(const std::string& text, Delay hideAfter, CompletionHandler completionHandler = nullptr);
    void showProgress(float progress, const std::optional<std::string>& text = std::nullopt);

private:
    void layoutHUD();
    void setCustomView(std::shared_ptr<NSView>);
    void setTextAndCompletion(const std::string& text, CompletionHandler);
    void scheduleHide(Delay);
    void runCompletionHandler();
    void installDragMonitor();

    static std::shared_ptr<QZHud> presentHUD(const std::shared_ptr<NSView>& customView, const std::string& text,
        const std::shared_ptr<NSWindow>& window, Delay hideAfter, CompletionHandler completionHandler);
    static QZHudStyle resolvedStyle(QZHudStyle);
    static std::shared_ptr<NSImageView> statusIconView(long tag, QZHudStyle);
    // The colour-clamp filter that draws the spinner in solid black (light style) or white.
    static std::shared_ptr<CIFilter> spinnerTintFilter(QZHudStyle);
    static void setStatusIcon(NSImageView&, QZHudStyle);
    static std::shared_ptr<NSImage> bundleImage(const std::string& name);
    static void detachBlocker(const std::shared_ptr<NSWindow>& target, const std::shared_ptr<NSWindow>& blocker);

    QZHudStyle m_style { QZHudStyle::followSystem };
    std::shared_ptr<QZHudContentView> m_hudView;
    std::shared_ptr<NSView> m_customView;
    std::shared_ptr<NSTextField> m_textLabel;
    NSObjectRef m_monitor;
    CompletionHandler m_completionHandler;
};

using QZHudRef = std::shared_ptr<QZHud>;
