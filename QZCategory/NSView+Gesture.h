#pragma once

#include "NSClickGestureRecognizer.h"
#include "NSPanGestureRecognizer.h"
#include "NSPressGestureRecognizer.h"
#include "NSView.h"

#include <functional>
#include <memory>

class NSGestureRecognizerDelegate;

// Gesture helpers: each adds a new recogniser with the view as target and "clickHandler:", "panHandler:" or
// "pressHandler:" as action, and stores the closure for its kind on the view (replacing an earlier one; every
// recogniser of that kind then calls the latest closure). Main thread.
using ClickGestureHandler = std::function<void(NSView&, NSClickGestureRecognizer&)>;
using PanGestureHandler = std::function<void(NSView&, NSPanGestureRecognizer&)>;
using PressGestureHandler = std::function<void(NSView&, NSPressGestureRecognizer&)>;

std::shared_ptr<NSClickGestureRecognizer> addClickGesture(
    NSView&, ClickGestureHandler, const std::shared_ptr<NSGestureRecognizerDelegate>& delegate = nullptr);
std::shared_ptr<NSPanGestureRecognizer> addPanGesture(
    NSView&, PanGestureHandler, const std::shared_ptr<NSGestureRecognizerDelegate>& delegate = nullptr);
std::shared_ptr<NSPressGestureRecognizer> addPressGesture(
    NSView&, PressGestureHandler, const std::shared_ptr<NSGestureRecognizerDelegate>& delegate = nullptr);
