#pragma once

#include "QZHudStyle.h"

#include <memory>

class NSFont;

// The component-wide settings of the message overlay, read whenever a panel is created. A value.
struct QZHudConfig {
    QZHudStyle style { QZHudStyle::followSystem };
    // None: the system font of size 16.
    std::shared_ptr<NSFont> textFont {};
    // Dragging over a shown panel moves its target window.
    bool movable { true };
};
