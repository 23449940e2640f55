/*
 * Supplies the real-time clock and holds the one installed for the process, in an atomic pointer
 * that current() reads and install() swaps.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>

namespace {

// Real time: steady time for scheduling, system time for dates.
class SystemClock final : public Clock {
public:
    double now() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    Date date() const override
    {
        return Date::fromUnixTime(
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    }
};

std::atomic<std::shared_ptr<Clock>>& installedClock()
{
    // Made on first use, so a call during static initialization finds it ready.
    static std::atomic<std::shared_ptr<Clock>> clock { Clock::systemClock() };
    return clock;
}

} // namespace

Clock::~Clock() = default;

std::shared_ptr<Clock> Clock::systemClock()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

std::shared_ptr<Clock> Clock::current() { return installedClock().load(std::memory_order_acquire); }

std::shared_ptr<Clock> Clock::install(std::shared_ptr<Clock> clock)
{
    // Null is replaced here, so current() does not return null.
    if (!clock)
        clock = systemClock();
    // The release makes a clock's construction visible to threads that load it with acquire.
    return installedClock().exchange(std::move(clock), std::memory_order_acq_rel);
}
