/*
 * Queues closures on the main and global queues, builds timers around a weak target, and wraps
 * actions so that bursts of calls collapse into one run. Each wrapped action owns a counter, held
 * by shared pointer by the closure and by the delayed blocks it queues. A block compares its
 * ticket with that counter to learn whether a later call has come in. The counter has no lock, so
 * the closures must be called on the main queue's thread, where the blocks run.
 */
#include "Async.h"

#include "WeakTimerTarget.h"

#include <cstdint>

std::shared_ptr<DispatchWorkItem> Async::after(double delay, std::function<void()> block)
{
    // The same item is queued and returned, which lets the caller cancel exactly this piece of
    // work.
    auto item = DispatchWorkItem::create(std::move(block));
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + delay, item);
    return item;
}

std::shared_ptr<DispatchQueue> Async::main(std::function<void()> block)
{
    auto queue = DispatchQueue::main();
    queue->async(std::move(block));
    return queue;
}

std::shared_ptr<DispatchQueue> Async::global(DispatchQoS qos, std::function<void()> block)
{
    auto queue = DispatchQueue::global(qos);
    queue->async(std::move(block));
    return queue;
}

void Async::global(DispatchQoS qos, std::function<void()> block, std::function<void()> main)
{
    // The main block is queued only after the work returns, so it can rely on the work's results.
    // A missing work block is skipped and the hop to the main queue still happens.
    DispatchQueue::global(qos)->async([block = std::move(block), main = std::move(main)] {
        if (block)
            block();
        DispatchQueue::main()->async(main);
    });
}

std::shared_ptr<NSTimer> Async::timer(
    double interval, std::shared_ptr<void> target, Value userInfo, bool repeats, TimerHandler handler)
{
    // The timer needs its target at creation and the target needs the timer, so the target is
    // built first and is given the timer last. The timer calls the intermediate object's "fire",
    // not the caller's target.
    auto timerTarget = WeakTimerTarget::create();
    timerTarget->setHandler(std::move(handler));
    timerTarget->setTarget(target);
    auto timer = NSTimer::timerWithTimeInterval(interval, timerTarget, "fire", std::move(userInfo), repeats);
    timerTarget->setTimer(timer);
    return timer;
}

std::function<void()> Async::debounceAction(double interval, std::function<void()> action)
{
    auto counter = std::make_shared<std::int64_t>(0);
    return [counter, interval, action = std::move(action)] {
        // Each call takes the next ticket. Three quick calls take 1, 2 and 3; when their blocks
        // run the counter is 3, so the first two return and only the third runs the action.
        std::int64_t ticket = ++*counter;
        DispatchQueue::main()->asyncAfter(DispatchTime::now() + interval, [counter, ticket, action] {
            if (*counter != ticket)
                return;
            if (action)
                action();
            *counter = 0;
        });
    };
}

std::function<void()> Async::onceAction(double interval, std::function<void()> action)
{
    auto counter = std::make_shared<std::int64_t>(0);
    return [counter, interval, action = std::move(action)] {
        // Zero means that no burst is open. With an interval of 2 and calls at 0, 1 and 2.5
        // seconds, only the call at 0 runs the action; the blocks due at 2 and 3 find newer
        // tickets, and the one at 4.5 resets the counter.
        if (*counter == 0 && action)
            action();
        std::int64_t ticket = ++*counter;
        DispatchQueue::main()->asyncAfter(DispatchTime::now() + interval, [counter, ticket] {
            if (*counter == ticket)
                *counter = 0;
        });
    };
}
