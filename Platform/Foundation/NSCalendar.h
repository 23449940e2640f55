#pragma once

#include "NSDateComponents.h"
#include "NSObject.h"
#include "NSString.h"
#include "NSTimeZone.h"
#include "Value.h"

#include <memory>
#include <optional>
#include <string>

// A span of time: its start and its length in seconds.
struct NSDateInterval {
    Date startDate;
    double duration { 0 };

    Date endDate() const { return { startDate.timeIntervalSinceReferenceDate + duration }; }
};

// The Gregorian calendar computed by ICU, with a time zone and week rules. Owned by its creator; one
// thread at a time. currentCalendar() is made afresh at each call from the process's settings.
class NSCalendar : public NSObject {
public:
    // The user's calendar: the local time zone, and the first weekday and minimum days of the first week
    // of the user's region (LC_ALL, else LC_TIME, else LANG; "C", "POSIX" or nothing mean en_US_POSIX).
    static std::shared_ptr<NSCalendar> currentCalendar();
    // The user's region as an ICU locale identifier, read as currentCalendar() reads it.
    static std::string currentRegionIdentifier();

    NSCalendar(std::shared_ptr<NSTimeZone> timeZone, long firstWeekday, long minimumDaysInFirstWeek);

    const std::shared_ptr<NSTimeZone>& timeZone() const { return m_timeZone; }
    void setTimeZone(std::shared_ptr<NSTimeZone> timeZone);
    // 1 is Sunday ... 7 is Saturday.
    long firstWeekday() const { return m_firstWeekday; }
    void setFirstWeekday(long weekday);
    long minimumDaysInFirstWeek() const { return m_minimumDaysInFirstWeek; }
    void setMinimumDaysInFirstWeek(long days);

    // Months count from 1, weekdays from 1 (Sunday).
    long component(NSCalendarUnit unit, Date date) const;
    // The fields named by the OR-ed units.
    NSDateComponents components(unsigned long units, Date date) const;
    // The difference between two dates in the named units, larger units first.
    NSDateComponents components(unsigned long units, Date from, Date to) const;
    // Nothing when a field is out of range (the calendar is not lenient).
    std::optional<Date> dateFromComponents(const NSDateComponents& components) const;
    // Adds each present field, larger units first, without wrapping: larger fields carry and the day of
    // the month is clamped to the month it lands in.
    std::optional<Date> dateByAddingComponents(const NSDateComponents& components, Date date) const;
    std::optional<Date> dateByAddingUnit(NSCalendarUnit unit, long value, Date date) const;
    // The range the smaller unit takes within the larger one that contains the date (the days of its
    // month: {1, 29} in February 2024); {NSNotFound, 0} for a pair the calendar does not answer.
    NSRange rangeOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger, Date date) const;
    // The interval of the unit (year, month, week of year or month, day, hour, minute, second) holding the date.
    std::optional<NSDateInterval> dateIntervalOfUnit(NSCalendarUnit unit, Date date) const;
    Date startOfDayForDate(Date date) const;

private:
    std::shared_ptr<NSTimeZone> m_timeZone;
    long m_firstWeekday { 1 };
    long m_minimumDaysInFirstWeek { 1 };
};
