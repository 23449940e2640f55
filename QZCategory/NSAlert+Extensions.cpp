/*
 * Builds a warning alert from its content, shows it as a sheet or modally, and turns the
 * platform's response into a small button index. The variants share one builder and differ in how
 * they wait and whether they report a check box. Those that take a window pass their result to a
 * handler, while the others block and return it.
 */
#include "NSAlert+Extensions.h"

#include "NSView.h"
#include "NSWindow.h"

namespace {

std::shared_ptr<NSAlert> makeAlert(const AlertContent& content, const std::optional<std::string>& checkbox)
{
    auto alert = makeObject<NSAlert>();
    alert->setAlertStyle(NSAlertStyle::warning);
    alert->setMessageText(content.title);
    if (content.message)
        alert->setInformativeText(*content.message);
    alert->setAccessoryView(content.accessoryView);
    // The order of adding fixes the reported index: with "Save" and "Cancel", Save gives 0 and
    // Cancel 1.
    for (auto& title : content.buttons)
        alert->addButtonWithTitle(title);
    if (checkbox) {
        alert->setShowsSuppressionButton(true);
        alert->setSuppressionButtonTitle(*checkbox);
    }
    return alert;
}

bool isChecked(const NSAlert& alert) { return alert.suppressionButtonState() == NSControlStateValueOn; }

// Both ways of showing end in the same callback. A sheet returns to the caller at once and calls
// back later; without a window, runModal blocks and the callback runs before this function
// returns.
void run(const std::shared_ptr<NSWindow>& window, const std::shared_ptr<NSAlert>& alert,
    std::function<void(NSModalResponse)> finished)
{
    if (window)
        alert->beginSheetModalForWindow(window, std::move(finished));
    else
        finished(alert->runModal());
}

}

long alertButtonIndex(NSModalResponse response)
{
    // The platform numbers button responses consecutively from NSAlertFirstButtonReturn, so the
    // difference is the index. A fourth button is beyond the range and gives -1, like a cancelled
    // sheet.
    if (response >= NSAlertFirstButtonReturn && response <= NSAlertFirstButtonReturn + 2)
        return static_cast<long>(response - NSAlertFirstButtonReturn);
    return -1;
}

void NSAlertShow(
    const std::shared_ptr<NSWindow>& window, const AlertContent& content, std::function<void(long index)> handler)
{
    auto alert = makeAlert(content, std::nullopt);
    run(window, alert, [handler = std::move(handler)](NSModalResponse response) {
        if (handler)
            handler(alertButtonIndex(response));
    });
}

void NSAlertShow(const std::shared_ptr<NSWindow>& window, const AlertContent& content, const std::string& checkbox,
    std::function<void(long index, bool checked)> handler)
{
    auto alert = makeAlert(content, checkbox);
    // The closure holds the alert weakly so that it does not prolong the alert's life. If the
    // alert is gone when the response arrives, the box is reported as unchecked.
    std::weak_ptr<NSAlert> weakAlert = alert;
    run(window, alert, [handler = std::move(handler), weakAlert](NSModalResponse response) {
        auto alert = weakAlert.lock();
        if (handler)
            handler(alertButtonIndex(response), alert && isChecked(*alert));
    });
}

long NSAlertShow(const AlertContent& content) { return alertButtonIndex(makeAlert(content, std::nullopt)->runModal()); }

std::pair<long, bool> NSAlertShow(const AlertContent& content, const std::string& checkbox)
{
    auto alert = makeAlert(content, checkbox);
    // The alert has to finish before the check box is read, since the user can change it until
    // then.
    long index = alertButtonIndex(alert->runModal());
    return { index, isChecked(*alert) };
}
