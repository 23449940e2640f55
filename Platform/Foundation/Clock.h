#pragma once

#include "Value.h"

#include <memory>

// The one source of time. Scheduling reads an absolute time in seconds (a monotonic count with an
// arbitrary origin); NSDate-style code reads the wall-clock date. Production runs on the system clock;
// tests install a manual clock that only moves when told to. Readable from any thread.
class Clock {
public:
    virtual ~Clock();

    // Seconds on the monotonic scale used by run loops, timers and dispatch deadlines.
    virtual double now() const = 0;
    // The wall-clock date now.
    virtual Date date() const = 0;
    // A manual clock never advances by itself, so nothing may wait for it.
    virtual bool isManual() const { return false; }

    double timeForDate(Date date) const
    {
        return now() + (date.timeIntervalSinceReferenceDate - this->date().timeIntervalSinceReferenceDate);
    }
    Date dateForTime(double time) const { return { date().timeIntervalSinceReferenceDate + (time - now()) }; }

    // The installed clock (the system clock unless another was installed).
    static std::shared_ptr<Clock> current();
    // Installs a clock; nullptr reinstalls the system clock. Returns the clock that was installed before.
    static std::shared_ptr<Clock> install(std::shared_ptr<Clock> clock);
    static std::shared_ptr<Clock> systemClock();
};

// The platform's distant future (the start of year 4001), used as "no time limit".
inline constexpr Date kDistantFuture { 63113904000.0 };
