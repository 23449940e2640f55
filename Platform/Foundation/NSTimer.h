#pragma once

#include "NSObject.h"
#include "Value.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

class NSRunLoop;

// A timer that fires on the run loop it is added to: either sends an action name to a target (which it
// keeps alive while it is valid) or runs a block. Non-repeating timers are invalidated after firing;
// repeating ones move their fire date on by whole intervals. Used on its run loop's thread.
class NSTimer : public NSObject {
public:
    using Block = std::function<void(const std::shared_ptr<NSTimer>&)>;

    // Created but not scheduled: add them to a run loop.
    static std::shared_ptr<NSTimer> timerWithTimeInterval(
        double interval, NSObjectRef target, std::string selector, Value userInfo, bool repeats);
    static std::shared_ptr<NSTimer> timerWithTimeInterval(double interval, bool repeats, Block block);
    // Created and added to the current run loop in the default mode.
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(
        double interval, NSObjectRef target, std::string selector, Value userInfo, bool repeats);
    static std::shared_ptr<NSTimer> scheduledTimerWithTimeInterval(double interval, bool repeats, Block block);

    NSTimer(double interval, bool repeats, NSObjectRef target, std::string selector, Block block, Value userInfo);

    Date fireDate() const;
    void setFireDate(Date date);
    // The repeat interval; 0 for a non-repeating timer, as the platform reports.
    double timeInterval() const { return m_repeats ? m_interval : 0; }
    const Value& userInfo() const { return m_userInfo; }
    bool isValid() const { return m_valid; }
    // Stops the timer for good and releases its target or block.
    void invalidate();
    // Fires now without changing the schedule; a non-repeating timer is invalidated afterwards.
    void fire();

    // The clock time of the next firing.
    double fireTime() const { return m_fireTime; }

private:
    friend class NSRunLoop;
    void attach(const std::shared_ptr<NSRunLoop>& runLoop);
    // Fires because the run loop found it due at the given time.
    void fireFromRunLoop(double now);
    void callOut();

    const double m_interval;
    const bool m_repeats;
    const Value m_userInfo;
    std::atomic<double> m_fireTime;
    std::atomic<std::uint64_t> m_fireDateGeneration { 0 };
    std::atomic<bool> m_valid { true };
    mutable std::mutex m_mutex;
    NSObjectRef m_target;
    std::string m_selector;
    Block m_block;
    std::weak_ptr<NSRunLoop> m_runLoop;
};
