#pragma once

#include "NSAlertStyle.h"
#include "NSControlStateValue.h"
#include "NSImage.h"
#include "NSModalResponse.h"
#include "NSObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSButton;
class NSView;
class NSWindow;
struct AlertAnswer;
struct AlertPresentation;

// A modal alert: a message, an informative text, buttons answering NSAlertFirstButtonReturn onwards, an
// optional check box (the suppression button) and an accessory view, laid out in a window of its own: the
// icon on the left, the bold message and the informative text beside it, then the accessory view and the
// check box, and the buttons along the bottom from the right, the first one rightmost. The first button
// answers Return, one titled "Cancel" Escape and one titled "Don't Save" Command-D. Running it shows the
// window (modally, or as a sheet) and asks the current Presenter for the user's answer, which is given
// by pressing that button; a presenter may instead act on the window itself, and a button pressed there
// ends the alert. An alert without buttons gets an "OK" button when it runs, as on the platform. Main
// thread only.
class NSAlert : public NSObject {
public:
    using CompletionHandler = std::function<void(NSModalResponse)>;

    NSAlert();
    ~NSAlert() override;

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
    // The buttons in the order added; each has its response as tag.
    const std::vector<std::shared_ptr<NSButton>>& buttons() const { return m_buttons; }

    bool showsSuppressionButton() const { return m_showsSuppressionButton; }
    void setShowsSuppressionButton(bool shows) { m_showsSuppressionButton = shows; }
    // The check box, shown when showsSuppressionButton is on.
    const std::shared_ptr<NSButton>& suppressionButton() const { return m_suppressionButton; }
    const std::string& suppressionButtonTitle() const;
    void setSuppressionButtonTitle(std::string title);
    // The check box's state; after the alert ran, what the user left it at.
    NSControlStateValue suppressionButtonState() const;
    void setSuppressionButtonState(NSControlStateValue state);

    const std::shared_ptr<NSView>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<NSView> view) { m_accessoryView = std::move(view); }

    // The alert's window, laid out for the present texts, buttons and views (running lays it out again).
    std::shared_ptr<NSWindow> window();
    void layout();

    // Shows the alert modally, asks the presenter and answers the response of the button the user chose.
    NSModalResponse runModal();
    // Returns at once; the alert becomes a sheet of the window (after the sheets already there), and the
    // handler runs exactly once, later on the main queue, with the response it ended with. Without a window
    // it runs modally on the main queue. The alert stays alive until then.
    void beginSheetModalForWindow(const std::shared_ptr<NSWindow>& window, CompletionHandler handler);

    const SelectorTable* selectorTable() const override;

private:
    AlertPresentation presentation(const std::shared_ptr<NSWindow>& sheetWindow) const;
    void presentSheet(const std::shared_ptr<NSWindow>& parent);
    void apply(const AlertAnswer&);
    void buttonPressed(const NSObjectRef& sender);
    void finish(NSModalResponse);

    std::string m_messageText;
    std::string m_informativeText;
    NSAlertStyle m_alertStyle { NSAlertStyle::warning };
    NSImageRef m_icon;
    std::vector<std::string> m_buttonTitles;
    std::vector<std::shared_ptr<NSButton>> m_buttons;
    bool m_showsSuppressionButton { false };
    std::shared_ptr<NSButton> m_suppressionButton;
    std::shared_ptr<NSView> m_accessoryView;
    std::shared_ptr<NSWindow> m_window;
    // The response of the run in progress, once a button ended it.
    std::optional<NSModalResponse> m_response;
    NSObjectRef m_sheetObserver;
};
