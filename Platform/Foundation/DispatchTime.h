#pragma once

// A point on the clock's monotonic scale, for dispatch deadlines: DispatchTime::now() + 0.5.
struct DispatchTime {
    double uptime { 0 };

    static DispatchTime now();
    DispatchTime operator+(double seconds) const { return { uptime + seconds }; }
    double operator-(DispatchTime other) const { return uptime - other.uptime; }
    auto operator<=>(const DispatchTime&) const = default;
};
