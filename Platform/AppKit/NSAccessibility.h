#pragma once

#include "Accessibility.h"

#include <string>
#include <vector>

class NSWindow;

// The roles of the elements views stand for (NSView::accessibilityRole).
inline const std::string NSAccessibilityButtonRole = "AXButton";
inline const std::string NSAccessibilityCheckBoxRole = "AXCheckBox";
inline const std::string NSAccessibilityRadioButtonRole = "AXRadioButton";
inline const std::string NSAccessibilityPopUpButtonRole = "AXPopUpButton";
inline const std::string NSAccessibilityStaticTextRole = "AXStaticText";
inline const std::string NSAccessibilityTextFieldRole = "AXTextField";
inline const std::string NSAccessibilityRowRole = "AXRow";
inline const std::string NSAccessibilityMenuBarItemRole = "AXMenuBarItem";

// The elements of the window's visible views, front to back in the order a hit test meets them (a view's
// subviews before the view, the topmost subview first); frames in global coordinates, clipped to the
// views around them. Lays the window out first.
std::vector<AXUIElement> NSAccessibilityElementsOfWindow(NSWindow&);
