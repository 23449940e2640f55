#pragma once

#include <memory>

class NSGestureRecognizer;

// Asked by a gesture recogniser before it begins; held weakly by the recogniser.
class NSGestureRecognizerDelegate {
public:
    virtual ~NSGestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(NSGestureRecognizer&) { return true; }
};
