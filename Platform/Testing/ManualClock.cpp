/*
 * Moves test time by jumping from one due time of the main run loop to the next and running what
 * is due at each stop. Both advance() and runUntil() rely on runUntilIdle(), which repeats until
 * the run loop reports nothing more to do.
 */
#include "ManualClock.h"

#include "DispatchQueue.h"
#include "NSRunLoop.h"

#include <chrono>
#include <poll.h>

namespace {
// Guards against work that keeps posting more work forever.
constexpr int kMaximumRounds = 100000;

NSRunLoopMode modeToRun(const NSRunLoop& runLoop) { return runLoop.currentMode().value_or(NSDefaultRunLoopMode); }
} // namespace

ManualClock::ManualClock()
    : m_dateAtZero(Date::fromUnixTime(1735689600.0).timeIntervalSinceReferenceDate)
{
}

void ManualClock::runUntilIdle()
{
    for (int round = 0; round < kMaximumRounds; ++round) {
        // Background work comes first, since it may post to the main loop.
        DispatchQueue::waitForBackgroundWorkForTesting();
        auto runLoop = NSRunLoop::mainRunLoop();
        if (!runLoop->runMode(modeToRun(*runLoop), date()))
            return;
    }
}

bool ManualClock::runUntil(const std::function<bool()>& condition, double wallSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runUntilIdle();
        poll(nullptr, 0, 2);
    }
    return true;
}

void ManualClock::advance(double seconds)
{
    double target = m_now + std::max(seconds, 0.0);
    runUntilIdle();
    for (int round = 0; round < kMaximumRounds; ++round) {
        auto runLoop = NSRunLoop::mainRunLoop();
        // With timers at 1 and 3, advance(2) from 0 stops at 1, runs that timer, then ends at 2.
        auto next = runLoop->nextDueTime(modeToRun(*runLoop));
        if (!next || *next > target)
            break;
        if (*next > m_now)
            m_now = *next;
        runUntilIdle();
    }
    m_now = target;
    runUntilIdle();
}
