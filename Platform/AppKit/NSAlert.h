#pragma once

#include "NSAlertStyle.h"
#include "NSControlStateValue.h"
#include "NSImage.h"
#include "NSModalResponse.h"
#include "NSObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSView;
class NSWindow;

// A modal alert: a message, an informative text, buttons answering NSAlertFirstButtonReturn onwards, an
// optional check box (the suppression button) and an accessory view. Running it asks the current
// Presenter for the user's answer; there is no real modal loop. An alert without buttons gets an "OK"
// button when it runs, as on the platform. Main thread only.
class NSAlert : public NSObject {
public:
    using CompletionHandler = std::function<void(NSModalResponse)>;

    const std::string& messageText() const { return m_messageText; }
    void setMessageText(std::string text) { m_messageText = std::move(text); }
    const std::string& informativeText() const { return m_informativeText; }
    void setInformativeText(std::string text) { m_informativeText = std::move(text); }
    NSAlertStyle alertStyle() const { return m_alertStyle; }
    void setAlertStyle(NSAlertStyle style) { m_alertStyle = style; }
    const NSImageRef& icon() const { return m_icon; }
    void setIcon(NSImageRef icon) { m_icon = std::move(icon); }

    // Adds a button after the others; answers the response that button gives.
    NSModalResponse addButtonWithTitle(std::string title);
    const std::vector<std::string>& buttonTitles() const { return m_buttonTitles; }

    bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) { m_showsSuppressionButton = shows; }
    const std::string& suppressionButtonTitle() const { return m_suppressionButtonTitle; }
    void setSuppressionButtonTitle(std::string title) { m_suppressionButtonTitle = std::move(title); }
    // The check box's state; after the alert ran, what the user left it at.
    NSControlStateValue suppressionButtonState() const { return m_suppressionButtonState; }
    void setSuppressionButtonState(NSControlStateValue state) { m_suppressionButtonState = state; }

    const std::shared_ptr<NSView>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<NSView> view) { m_accessoryView = std::move(view); }

    // Asks the presenter now and answers the response of the button the user chose.
    NSModalResponse runModal();
    // Returns at once; the handler runs exactly once, later on the main queue, with the presenter's answer.
    // The alert stays alive until then.
    void beginSheetModalForWindow(const std::shared_ptr<NSWindow>& window, CompletionHandler handler);

private:
    NSModalResponse present(const std::shared_ptr<NSWindow>& sheetWindow);

    std::string m_messageText;
    std::string m_informativeText;
    NSAlertStyle m_alertStyle { NSAlertStyle::warning };
    NSImageRef m_icon;
    std::vector<std::string> m_buttonTitles;
    bool m_showsSuppressionButton { false };
    std::string m_suppressionButtonTitle { "Do not show this message again" };
    NSControlStateValue m_suppressionButtonState { NSControlStateValueOff };
    std::shared_ptr<NSView> m_accessoryView;
};
