#pragma once

#include "NSAlert.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class NSView;
class NSWindow;

// One-call alerts. Each is a new warning alert: the title is the message text, the message (when given) the
// informative text, the accessory view as given, the buttons added in order (the first is the default; none
// gives the platform's single OK button). The reported index is 0, 1 or 2 for the first three buttons and -1
// for any other response. Main thread.
struct AlertContent {
    std::string title;
    std::optional<std::string> message {};
    std::shared_ptr<NSView> accessoryView {};
    std::vector<std::string> buttons {};
};

// The index of a modal response: first, second and third button 0, 1, 2; anything else -1.
long alertButtonIndex(NSModalResponse);

// With a window the alert is a sheet on it and the handler runs when it closes; without one it runs modally
// at once, so the call returns after the handler ran. The handler runs exactly once, with -1 for a response
// that is none of the first three buttons.
void NSAlertShow(const std::shared_ptr<NSWindow>& window, const AlertContent&, std::function<void(long index)> handler);
// The same with a check box titled checkbox; the handler also gets whether it was left checked.
void NSAlertShow(const std::shared_ptr<NSWindow>& window, const AlertContent&, const std::string& checkbox,
    std::function<void(long index, bool checked)> handler);
// Modal; the button index or -1.
long NSAlertShow(const AlertContent&);
// Modal; (index or -1, checked).
std::pair<long, bool> NSAlertShow(const AlertContent&, const std::string& checkbox);
