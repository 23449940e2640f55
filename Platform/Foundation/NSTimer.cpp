/*
 * Holds a timer's schedule and calls its block or its target's selector when due. A run loop is
 * attached to the timer and fires it; a repeating timer then moves its own fire time on, while a
 * one-shot one invalidates itself. The mutex covers the handler and the run loop link, and is
 * released before any handler or run loop is called.
 */
#include "NSTimer.h"

#include "Clock.h"
#include "NSRunLoop.h"

#include <cmath>

namespace {
// The platform treats a non-positive interval as this one.
constexpr double kMinimumInterval = 0.0001;
} // namespace

// The timer is in no run loop yet, but its first interval already counts from this creation, not
// from a later addTimer.
std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(
    double interval, NSObjectRef target, std::string selector, Value userInfo, bool repeats)
{
    return std::make_shared<NSTimer>(
        interval, repeats, std::move(target), std::move(selector), nullptr, std::move(userInfo));
}

std::shared_ptr<NSTimer> NSTimer::timerWithTimeInterval(double interval, bool repeats, Block block)
{
    return std::make_shared<NSTimer>(interval, repeats, nullptr, std::string {}, std::move(block), Value {});
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(
    double interval, NSObjectRef target, std::string selector, Value userInfo, bool repeats)
{
    auto timer = timerWithTimeInterval(interval, std::move(target), std::move(selector), std::move(userInfo), repeats);
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

std::shared_ptr<NSTimer> NSTimer::scheduledTimerWithTimeInterval(double interval, bool repeats, Block block)
{
    auto timer = timerWithTimeInterval(interval, repeats, std::move(block));
    NSRunLoop::currentRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    return timer;
}

// NaN, infinite, zero and negative intervals become the minimum, which also keeps the later
// division by m_interval valid. m_fireTime reads m_interval, so m_interval must be declared before
// it.
NSTimer::NSTimer(double interval, bool repeats, NSObjectRef target, std::string selector, Block block, Value userInfo)
    : m_interval(std::isfinite(interval) && interval > 0 ? interval : kMinimumInterval)
    , m_repeats(repeats)
    , m_userInfo(std::move(userInfo))
    , m_fireTime(Clock::current()->now() + m_interval)
    , m_target(std::move(target))
    , m_selector(std::move(selector))
    , m_block(std::move(block))
{
}

Date NSTimer::fireDate() const { return Clock::current()->dateForTime(m_fireTime); }

void NSTimer::setFireDate(Date date)
{
    if (!m_valid || std::isnan(date.timeIntervalSinceReferenceDate))
        return;
    // The new time is stored before the wake-up, so the woken loop finds it.
    m_fireTime = Clock::current()->timeForDate(date);
    ++m_fireDateGeneration;
    std::shared_ptr<NSRunLoop> runLoop;
    {
        std::lock_guard lock(m_mutex);
        runLoop = m_runLoop.lock();
    }
    if (runLoop)
        runLoop->wakeUp();
}

void NSTimer::invalidate()
{
    // The exchange lets just one caller through, even when several threads or the handler itself
    // invalidate.
    if (m_valid.exchange(false) == false)
        return;
    NSObjectRef target;
    Block block;
    std::shared_ptr<NSRunLoop> runLoop;
    {
        std::lock_guard lock(m_mutex);
        std::swap(target, m_target);
        std::swap(block, m_block);
        runLoop = m_runLoop.lock();
        m_runLoop.reset();
    }
    if (runLoop)
        runLoop->removeTimer(this);
    // The target and block are released here, outside the lock.
}

// Firing by hand leaves a repeating timer's schedule as it was.
void NSTimer::fire()
{
    if (!m_valid)
        return;
    callOut();
    if (!m_repeats)
        invalidate();
}

void NSTimer::attach(const std::shared_ptr<NSRunLoop>& runLoop)
{
    std::lock_guard lock(m_mutex);
    m_runLoop = runLoop;
}

void NSTimer::fireFromRunLoop(double now)
{
    if (!m_valid)
        return;
    double scheduled = m_fireTime;
    // A count is compared, not the time, so a handler that sets the very same fire date is noticed
    // too.
    std::uint64_t generation = m_fireDateGeneration;
    callOut();
    if (!m_repeats) {
        invalidate();
        return;
    }
    // A handler that set a new fire date keeps it; otherwise move on by whole intervals past now.
    if (m_valid && generation == m_fireDateGeneration) {
        // Missed periods are skipped, not made up. With interval 10, scheduled 100 and now 125:
        // floor(2.5) + 1 = 3, so the next is 130. The max keeps one step if now is before
        // scheduled.
        double periods = std::floor((now - scheduled) / m_interval) + 1;
        m_fireTime = scheduled + std::max(periods, 1.0) * m_interval;
    }
}

// Copies the handler under the lock and calls it without, so it may invalidate or reschedule this
// timer. The timer must be owned by a shared_ptr. A block takes precedence over a target; after an
// invalidation neither is left and nothing is called.
void NSTimer::callOut()
{
    auto protectedThis = std::static_pointer_cast<NSTimer>(shared_from_this());
    NSObjectRef target;
    std::string selector;
    Block block;
    {
        std::lock_guard lock(m_mutex);
        target = m_target;
        selector = m_selector;
        block = m_block;
    }
    if (block)
        block(protectedThis);
    else if (target)
        target->performSelector(selector, protectedThis);
}
