#pragma once

#include "NSControl.h"

#include <functional>
#include <memory>

// Control extensions: a closure run when the control is clicked (the control becomes its own target with the
// action "controlClicked"), a flag that takes the control and its subviews out of hit testing, and sizing to
// the content within a maximum width. The closure and the flag are associated values of the control.
// Main thread.
using ControlClickedHandler = std::function<void(NSControl&)>;

// The stored closure, or none.
ControlClickedHandler clickedHandler(const NSControl&);
// Stores the closure (none removes it) and, either way, makes the control its own target with "controlClicked".
void setClickedHandler(NSControl&, ControlClickedHandler);
// Runs the stored closure with the control; nothing without one. Answered by every control as "controlClicked".
void controlClicked(NSControl&);

// Absent means false.
bool ignoresMouseEvents(const NSControl&);
void setIgnoresMouseEvents(NSControl&, bool);

// Sets the frame size to what sizeThatFits answers for (maxWidth, the greatest finite value), keeping the
// origin, and returns that size; fit returns the control.
CGSize fitSize(NSControl&, CGFloat maxWidth);
NSControl& fit(NSControl&, CGFloat maxWidth);
