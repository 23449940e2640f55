#pragma once

#include "RawValue.h"
#include "Value.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class Weekday { monday, tuesday, wednesday, thursday, friday, saturday, sunday };

// "Monday" ... "Sunday".
std::string rawValue(Weekday weekday);
// Exactly the seven English names, case-sensitive.
template <> std::optional<Weekday> fromRaw<Weekday>(const std::string& raw);

// Calendar fields, arithmetic, month bounds, week days, comparisons and fixed-locale formatting of dates.
// Every call uses the user's current calendar (time zone, first weekday, week rules) fetched afresh;
// formatting and parsing use the locale "en_US_POSIX". Any thread.
namespace DateExtensions {

long year(Date date);
long month(Date date);
long day(Date date);
long hour(Date date);
long minute(Date date);
long second(Date date);
// Weeks counted from Monday: 1 on 1 January, else the week of the year of the day before.
long week(Date date);
Weekday weekday(Date date);

// Calendar days or months added without wrapping (larger fields carry, the day of the month is clamped,
// the time of day stays). A date the calendar cannot reach is returned unchanged.
Date dateAdd(Date date, long days);
Date yesterday(Date date);
Date dayOfPreviousMonth(Date date);
Date dayOfNextMonth(Date date);

// The pattern in the platform's date-format syntax, in the current time zone.
std::string stringValue(Date date, std::string_view format);
// Midnight of the first and of the last day of the date's month.
Date firstDayOfMonth(Date date);
Date lastDayOfMonth(Date date);
long daysOfYear(Date date);
long dayCountOfMonth(Date date);
// The seven days of the date's week, each one calendar day after the one before.
std::vector<Date> daysForWholeWeek(Date date);
long weekIndexOfMonth(Date date);

bool sameYear(Date date, Date other);
bool sameMonth(Date date, Date other);
// Same month and the same `week`: days of one week in two months are not in the same week.
bool sameWeek(Date date, Date other);
bool sameDay(Date date, Date other);
bool sameHour(Date date, Date other);
bool sameMinute(Date date, Date other);

// Parses with the pattern in the current zone, or in "Asia/Shanghai" when chinaTimeZone is true;
// nothing when the text does not fit.
std::optional<Date> date(std::string_view string, std::string_view format, bool chinaTimeZone);
// Seconds since 1970 written as stringValue writes a date.
std::string dateString(double timeInterval, std::string_view format);
Date firstDayOfCurrentMonth();
Date lastDayOfCurrentMonth();
// Days from 1 January of the year to 1 January of the next.
long daysInYear(long year);

} // namespace DateExtensions
