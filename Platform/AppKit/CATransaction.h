#pragma once

#include <functional>

// Groups layer changes and the animations added meanwhile. Transactions nest; the completion block of one runs
// on the main queue once every animation added while it was open has stopped (at once, on the next turn of the
// run loop, when none was added). Static; main thread.
class CATransaction {
public:
    static void begin();
    static void commit();

    // Of the innermost open transaction (the defaults when none is open).
    static double animationDuration();
    static void setAnimationDuration(double);
    static bool disableActions();
    static void setDisableActions(bool);
    static void setCompletionBlock(std::function<void()>);

    // Called by layers: an animation was added / has stopped. The token ties the stop to its transaction.
    static std::function<void()> animationAdded();
};
