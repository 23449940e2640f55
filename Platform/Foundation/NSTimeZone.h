#pragma once

#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <string>
#include <string_view>

// A time zone named by its IANA identifier, computed by ICU. Immutable; any thread.
class NSTimeZone : public NSObject {
public:
    // Nothing for a name ICU does not know.
    static std::shared_ptr<NSTimeZone> timeZoneWithName(std::string_view name);
    // The zone of the process, read afresh at each call: TZ when it names a known zone (a leading ":" is
    // ignored), else the host's zone, else GMT.
    static std::shared_ptr<NSTimeZone> localTimeZone();
    static std::shared_ptr<NSTimeZone> systemTimeZone() { return localTimeZone(); }

    explicit NSTimeZone(std::string name)
        : m_name(std::move(name))
    {
    }

    const std::string& name() const { return m_name; }
    long secondsFromGMTForDate(Date date) const;
    std::string description() const override { return m_name; }

private:
    std::string m_name;
};
