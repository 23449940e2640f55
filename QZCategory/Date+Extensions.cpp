/*
 * Reads, compares, shifts, formats and parses dates through the current calendar, which the
 * helpers fetch when they run. Shifts by days or months go through one function that gives back
 * its input when the calendar has no answer. Formatting and parsing build a new formatter for each
 * call with a fixed locale. The weekday lookup depends on that locale, because it matches the
 * formatted day name against the English names. The current-month functions take the time from
 * Clock and then share the code for arbitrary dates.
 */
#include "Date+Extensions.h"

#include "Clock.h"
#include "NSCalendar.h"
#include "NSDateFormatter.h"


std::string rawValue(Weekday weekday)
{
    switch (weekday) {
    case Weekday::monday:
        return "Monday";
    case Weekday::tuesday:
        return "Tuesday";
    case Weekday::wednesday:
        return "Wednesday";
    case Weekday::thursday:
        return "Thursday";
    case Weekday::friday:
        return "Friday";
    case Weekday::saturday:
        return "Saturday";
    case Weekday::sunday:
        return "Sunday";
    }
    // Reached only by a number cast to Weekday that is none of the seven cases.
    return {};
}

template <> std::optional<Weekday> fromRaw<Weekday>(const std::string& raw)
{
    // Searching through rawValue keeps the two directions in step: a changed name is changed for
    // both. A new case must also be added to this list, or its name will not be found.
    for (auto weekday : { Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday, Weekday::friday,
             Weekday::saturday, Weekday::sunday }) {
        if (rawValue(weekday) == raw)
            return weekday;
    }
    return std::nullopt;
}

namespace DateExtensions {

namespace {

    std::shared_ptr<NSCalendar> calendar() { return NSCalendar::currentCalendar(); }

    Date now() { return Clock::current()->date(); }

    Date adding(NSCalendarUnit unit, long amount, Date date)
    {
        // The fallback hides a failed computation, so a caller that must detect one has to compare
        // the result with the input.
        return calendar()->dateByAddingUnit(unit, amount, date).value_or(date);
    }

} // namespace

long year(Date date) { return calendar()->component(NSCalendarUnitYear, date); }
long month(Date date) { return calendar()->component(NSCalendarUnitMonth, date); }
long day(Date date) { return calendar()->component(NSCalendarUnitDay, date); }
long hour(Date date) { return calendar()->component(NSCalendarUnitHour, date); }
long minute(Date date) { return calendar()->component(NSCalendarUnitMinute, date); }
long second(Date date) { return calendar()->component(NSCalendarUnitSecond, date); }

long week(Date date)
{
    // 1 January is answered first because the day before it belongs to the previous year. For
    // other dates the one-day shift moves the week boundary: in a calendar whose weeks start on
    // Sunday, a Sunday is looked up as the Saturday before it and so closes the week, and Monday
    // opens the next.
    auto current = calendar();
    auto fields = current->components(NSCalendarUnitMonth | NSCalendarUnitDay, date);
    if (fields.month == 1 && fields.day == 1)
        return 1;
    return current->component(NSCalendarUnitWeekOfYear, adding(NSCalendarUnitDay, -1, date));
}

Weekday weekday(Date date)
{
    if (auto named = fromRaw<Weekday>(stringValue(date, "EEEE")))
        return *named;
    // The formatter always writes an English name; the calendar's number is the same day.
    static constexpr Weekday kBySundayFirst[] = { Weekday::sunday, Weekday::monday, Weekday::tuesday,
        Weekday::wednesday, Weekday::thursday, Weekday::friday, Weekday::saturday };
    // The calendar numbers the days from Sunday as 1 to Saturday as 7. Adding 6 modulo 7 turns
    // that into an array index: 1 gives 0, Sunday, and 7 gives 13 % 7 = 6, Saturday.
    return kBySundayFirst[(calendar()->component(NSCalendarUnitWeekday, date) + 6) % 7];
}

Date dateAdd(Date date, long days) { return adding(NSCalendarUnitDay, days, date); }
Date yesterday(Date date) { return dateAdd(date, -1); }
// Stepping a month back and a month forward are not inverses, since the day is clamped: 31 January
// goes forward to 28 or 29 February, and from there back to 28 or 29 January.
Date dayOfPreviousMonth(Date date) { return adding(NSCalendarUnitMonth, -1, date); }
Date dayOfNextMonth(Date date) { return adding(NSCalendarUnitMonth, 1, date); }

std::string stringValue(Date date, std::string_view format)
{
    NSDateFormatter formatter;
    // The fixed locale keeps the user's language and regional settings out of the text, which
    // weekday needs to find an English name.
    formatter.setLocaleIdentifier("en_US_POSIX");
    formatter.setDateFormat(std::string(format));
    return formatter.stringFromDate(date);
}

Date firstDayOfMonth(Date date)
{
    auto interval = calendar()->dateIntervalOfUnit(NSCalendarUnitMonth, date);
    return interval ? interval->startDate : date;
}

Date lastDayOfMonth(Date date)
{
    auto current = calendar();
    auto interval = current->dateIntervalOfUnit(NSCalendarUnitMonth, date);
    if (!interval)
        return date;
    // The interval ends at the start of the next month, so one day back is the start of this
    // month's last day. Stepping by a calendar day instead of 86400 seconds stays right when the
    // clocks change that day.
    return current->dateByAddingUnit(NSCalendarUnitDay, -1, interval->endDate()).value_or(date);
}

long daysOfYear(Date date) { return daysInYear(year(date)); }

long dayCountOfMonth(Date date)
{
    auto range = calendar()->rangeOfUnit(NSCalendarUnitDay, NSCalendarUnitMonth, date);
    // A calendar that cannot give the range reports NSNotFound as its location; the length is then
    // not used and the count is 0.
    return range.location == NSNotFound ? 0 : static_cast<long>(range.length);
}

std::vector<Date> daysForWholeWeek(Date date)
{
    auto current = calendar();
    long weekdayNumber = current->component(NSCalendarUnitWeekday, date);
    long back = current->firstWeekday() == 1 ? weekdayNumber - 2 : weekdayNumber - 1;
    std::vector<Date> days;
    auto first = current->dateByAddingUnit(NSCalendarUnitDay, -back, date);
    if (!first)
        return days;
    // Each day is counted from the first one, not from the previous result, so a day the calendar
    // cannot compute is left out without stopping the rest. The list may then hold fewer than
    // seven entries, or none if the first day itself failed.
    for (long offset = 0; offset < 7; ++offset) {
        if (auto day = current->dateByAddingUnit(NSCalendarUnitDay, offset, *first))
            days.push_back(*day);
    }
    return days;
}

long weekIndexOfMonth(Date date) { return calendar()->component(NSCalendarUnitWeekOfMonth, date); }

namespace {

    // Splits a date into the fields down to the minute. The callers pass one calendar for both
    // dates, so both are read with the same time zone and rules.
    NSDateComponents fieldsOf(const NSCalendar& calendar, Date date)
    {
        return calendar.components(
            NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitMinute,
            date);
    }

} // namespace

bool sameYear(Date date, Date other) { return year(date) == year(other); }

bool sameMonth(Date date, Date other)
{
    auto current = calendar();
    auto a = fieldsOf(*current, date);
    auto b = fieldsOf(*current, other);
    return a.year == b.year && a.month == b.month;
}

// The month check also compares the year, which keeps equal week numbers of different years apart.
bool sameWeek(Date date, Date other) { return sameMonth(date, other) && week(date) == week(other); }

bool sameDay(Date date, Date other)
{
    auto current = calendar();
    auto a = fieldsOf(*current, date);
    auto b = fieldsOf(*current, other);
    // Every larger field has to match too, here and in the finer comparisons below: 5 March and 5
    // April share a day number but are not the same day.
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

bool sameHour(Date date, Date other)
{
    auto current = calendar();
    auto a = fieldsOf(*current, date);
    auto b = fieldsOf(*current, other);
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour;
}

bool sameMinute(Date date, Date other)
{
    auto current = calendar();
    auto a = fieldsOf(*current, date);
    auto b = fieldsOf(*current, other);
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

std::optional<Date> date(std::string_view string, std::string_view format, bool chinaTimeZone)
{
    NSDateFormatter formatter;
    formatter.setLocaleIdentifier("en_US_POSIX");
    formatter.setDateFormat(std::string(format));
    // The zone decides which instant a text without a zone of its own stands for: 08:00 read in
    // Asia/Shanghai, eight hours ahead of UTC, is midnight UTC.
    if (chinaTimeZone)
        formatter.setTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    return formatter.dateFromString(string);
}

std::string dateString(double timeInterval, std::string_view format)
{
    return stringValue(Date::fromUnixTime(timeInterval), format);
}

Date firstDayOfCurrentMonth() { return firstDayOfMonth(now()); }
Date lastDayOfCurrentMonth() { return lastDayOfMonth(now()); }

long daysInYear(long year)
{
    // Measuring between two New Year dates leaves the leap year rule to the calendar: 2024 gives
    // 366 and 2023 gives 365. If either date cannot be built the result is 0, so a caller that
    // divides by it must check.
    auto current = calendar();
    auto start = current->dateFromComponents({ .year = year, .month = 1, .day = 1 });
    auto end = current->dateFromComponents({ .year = year + 1, .month = 1, .day = 1 });
    if (!start || !end)
        return 0;
    return current->components(NSCalendarUnitDay, *start, *end).day.value_or(0);
}

} // namespace DateExtensions
