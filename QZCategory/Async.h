#pragma once

#include "DispatchQueue.h"
#include "NSTimer.h"
#include "Value.h"

#include <functional>
#include <memory>

// The library's scheduling helpers: delays and steps on the main queue, work on the global queues,
// timers that hold their target weakly and re-arm after the machine wakes, and debounced or once-per-burst
// actions. Stateless; the closures returned by debounceAction and onceAction are called on the main thread.
struct Async {
    using TimerHandler = std::function<void(const std::shared_ptr<NSTimer>&)>;

    // Runs the block on the main queue after the delay (never inside the call); cancel the item to stop it.
    static std::shared_ptr<DispatchWorkItem> after(double delay, std::function<void()> block);
    static std::shared_ptr<DispatchQueue> main(std::function<void()> block);
    static std::shared_ptr<DispatchQueue> global(DispatchQoS qos, std::function<void()> block);
    // Runs the block on the global queue, then the main block on the main queue.
    static void global(DispatchQoS qos, std::function<void()> block, std::function<void()> main);

    // A timer whose firings call the handler while the target lives; the first firing after the target
    // is gone invalidates it. Created but not scheduled.
    static std::shared_ptr<NSTimer> timer(
        double interval, std::shared_ptr<void> target, Value userInfo, bool repeats, TimerHandler handler);

    // Trailing debounce: the action runs once, interval seconds after the last call of a burst.
    static std::function<void()> debounceAction(double interval, std::function<void()> action);
    // Leading: the first call of a burst runs the action at once; calls until interval seconds after
    // the latest one are swallowed.
    static std::function<void()> onceAction(double interval, std::function<void()> action);
};
