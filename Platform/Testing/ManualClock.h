#pragma once

#include "Clock.h"

#include <atomic>
#include <functional>

// A clock that moves only when a test says so. advance() steps through everything that falls due on the
// main run loop, in due order and each at its own time, settling the thread pool and the main queue at
// every step; runUntilIdle() runs what is due now. Driven from the main thread; readable from any.
class ManualClock final : public Clock {
public:
    // Starts at absolute time 0, which is the date 2025-01-01 00:00:00 UTC.
    ManualClock();

    double now() const override { return m_now; }
    Date date() const override { return { m_dateAtZero + m_now }; }
    bool isManual() const override { return true; }

    void advance(double seconds);
    void runUntilIdle();
    // Runs what is due, again and again without moving the clock, until the condition holds or `wallSeconds`
    // of real time have passed (other processes answer in real time); whether it held.
    bool runUntil(const std::function<bool()>& condition, double wallSeconds = 30);

private:
    std::atomic<double> m_now { 0 };
    double m_dateAtZero;
};
