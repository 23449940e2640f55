#pragma once

#include "NSButton.h"
#include "NSControl+Extensions.h"

#include <optional>
#include <string>

class NSColor;
class NSFont;
class NSImage;

// One-call button constructors. Each makes a borderless button whose clickedHandler is the closure (which may
// be none), so the button is its own target with "controlClicked". Main thread.
std::shared_ptr<NSButton> NSButtonWithImage(std::shared_ptr<NSImage> image, ControlClickedHandler handler);
std::shared_ptr<NSButton> NSButtonWithTitle(const std::string& title, ControlClickedHandler handler);
std::shared_ptr<NSButton> NSButtonWithTitleAndImage(
    const std::string& title, std::shared_ptr<NSImage> image, ControlClickedHandler handler);
std::shared_ptr<NSButton> NSButtonWithTitle(const std::string& title, std::shared_ptr<NSFont> font,
    std::shared_ptr<NSColor> tintColor, ControlClickedHandler handler);
// An absent title is the empty string; with an image, it scales proportionally up or down at the position.
std::shared_ptr<NSButton> NSButtonWithImage(std::shared_ptr<NSImage> image, NSCellImagePosition imagePosition,
    std::optional<std::string> title, std::shared_ptr<NSColor> tintColor, std::shared_ptr<NSFont> font,
    ControlClickedHandler handler);
