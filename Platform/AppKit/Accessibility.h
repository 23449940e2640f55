#pragma once

#include "CGGeometry.h"
#include "Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The option of AXIsProcessTrustedWithOptions that asks the system to prompt the user.
inline const std::string kAXTrustedCheckOptionPrompt = "AXTrustedCheckOptionPrompt";

// Whether this process is trusted for accessibility, as the session's permission state says.
bool AXIsProcessTrusted();
// The same; the prompt option shows no dialog here (there is no one to answer it).
bool AXIsProcessTrustedWithOptions(const Dictionary* options);

// One element of a window as assistive technology sees it: its role ("AXButton", "AXCheckBox", "AXPopUpButton",
// "AXStaticText", "AXTextField", "AXRow", ...), title and value, its frame in global coordinates (origin top
// left of the main screen, clipped to what is visible), whether it can be used, the title of the row it lies
// in, and for a pop-up button the titles of its menu's items in order. Its session form is a dictionary
// ("role", "title", "value", "frame" { "X", "Y", "Width", "Height" }, "enabled", "row", "items").
struct AXUIElement {
    std::string role;
    std::string title;
    std::string value;
    CGRect frame {};
    bool enabled { true };
    std::string row;
    std::vector<std::string> items;

    Value sessionForm() const;
    // nullopt for a form without a role.
    static std::optional<AXUIElement> fromSessionForm(const Value&);
    // What a person reads on it: the title, else (texts) the value.
    const std::string& label() const { return title.empty() ? value : title; }
};

// The elements of the session's window with that number, as its owner last described them (the owner is
// asked to describe them again); nullopt when the session has no such window.
std::optional<std::vector<AXUIElement>> AXUIElementsOfWindow(std::int64_t windowNumber);
