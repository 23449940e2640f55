#pragma once

#include "NSButton.h"

#include <memory>

// The check-box state that shows a flag.
inline NSControlStateValue checkState(bool on) { return on ? NSControlStateValueOn : NSControlStateValueOff; }

// Whether the sender of an action is a ticked check box.
inline bool isChecked(const NSObjectRef& sender)
{
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    return button && button->state() == NSControlStateValueOn;
}
