#pragma once

#include "NSObject.h"
#include "NSTimeZone.h"
#include "Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Formats and parses dates with a fixed pattern (the platform's date-format pattern syntax), locale and
// time zone, in the Gregorian calendar. Parsing is strict: the whole text must fit the pattern and every
// field must be in range. Owned by its creator; one thread at a time.
class NSDateFormatter : public NSObject {
public:
    NSDateFormatter();

    const std::string& dateFormat() const { return m_dateFormat; }
    void setDateFormat(std::string format) { m_dateFormat = std::move(format); }
    // An ICU locale identifier such as "en_US_POSIX"; by default the user's region.
    const std::string& localeIdentifier() const { return m_localeIdentifier; }
    void setLocaleIdentifier(std::string identifier) { m_localeIdentifier = std::move(identifier); }
    // By default the local time zone at the formatter's creation.
    const std::shared_ptr<NSTimeZone>& timeZone() const { return m_timeZone; }
    void setTimeZone(std::shared_ptr<NSTimeZone> timeZone);

    std::string stringFromDate(Date date) const;
    std::optional<Date> dateFromString(std::string_view text) const;

private:
    std::string m_dateFormat;
    std::string m_localeIdentifier;
    std::shared_ptr<NSTimeZone> m_timeZone;
};
