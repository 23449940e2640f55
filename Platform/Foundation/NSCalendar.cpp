/*
 * Does calendar arithmetic on dates by handing it to ICU's Gregorian calendar. Each calculation
 * builds a short-lived CalendarMachine from the owner's time zone and week settings, places it at
 * a date, reads or moves its fields and turns the result back into a Date. ICU errors gather in
 * the machine's status, so the methods check ok() or the optional date before trusting a value.
 * Units are translated between the platform's numbering and ICU's by fieldOf, and the units ICU
 * has no field for are handled apart.
 */
#include "NSCalendar.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace {

// ICU counts milliseconds from the Unix epoch while Date gives seconds, hence the factor of 1000
// here and its inverse in dateOf.
UDate udate(Date date) { return date.timeIntervalSince1970() * 1000.0; }
Date dateOf(UDate value) { return Date::fromUnixTime(value / 1000.0); }

struct Field {
    UCalendarDateFields field;
    long offset; // added to ICU's value to get the platform's
};

// Nothing is returned for the units without a direct ICU field, quarter and nanosecond;
// CalendarMachine::get derives those itself. Code that dereferences the result unchecked must keep
// to the other units.
std::optional<Field> fieldOf(NSCalendarUnit unit)
{
    switch (unit) {
    case NSCalendarUnitEra:
        return Field { UCAL_ERA, 0 };
    case NSCalendarUnitYear:
        return Field { UCAL_YEAR, 0 };
    case NSCalendarUnitMonth:
        // ICU numbers months from 0, so January arrives as 0 and leaves as 1.
        return Field { UCAL_MONTH, 1 };
    case NSCalendarUnitDay:
        return Field { UCAL_DATE, 0 };
    case NSCalendarUnitHour:
        return Field { UCAL_HOUR_OF_DAY, 0 };
    case NSCalendarUnitMinute:
        return Field { UCAL_MINUTE, 0 };
    case NSCalendarUnitSecond:
        return Field { UCAL_SECOND, 0 };
    case NSCalendarUnitWeekday:
        return Field { UCAL_DAY_OF_WEEK, 0 };
    case NSCalendarUnitWeekdayOrdinal:
        return Field { UCAL_DAY_OF_WEEK_IN_MONTH, 0 };
    case NSCalendarUnitWeekOfMonth:
        return Field { UCAL_WEEK_OF_MONTH, 0 };
    case NSCalendarUnitWeekOfYear:
        return Field { UCAL_WEEK_OF_YEAR, 0 };
    case NSCalendarUnitYearForWeekOfYear:
        return Field { UCAL_YEAR_WOY, 0 };
    case NSCalendarUnitQuarter:
    case NSCalendarUnitNanosecond:
        break;
    }
    return std::nullopt;
}

// The units that components() tests against its mask; a unit absent from this list would not be
// filled in.
constexpr NSCalendarUnit kAllUnits[] = { NSCalendarUnitEra, NSCalendarUnitYear, NSCalendarUnitQuarter,
    NSCalendarUnitMonth, NSCalendarUnitWeekOfYear, NSCalendarUnitWeekOfMonth, NSCalendarUnitYearForWeekOfYear,
    NSCalendarUnitWeekday, NSCalendarUnitWeekdayOrdinal, NSCalendarUnitDay, NSCalendarUnitHour, NSCalendarUnitMinute,
    NSCalendarUnitSecond, NSCalendarUnitNanosecond };

// The first variable that is set and not empty decides, even when it names the C locale. Encoding
// and modifier are cut off: "de_DE.UTF-8" gives "de_DE".
std::string regionFromEnvironment()
{
    for (const char* name : { "LC_ALL", "LC_TIME", "LANG" }) {
        const char* value = std::getenv(name);
        if (!value || !*value)
            continue;
        std::string locale(value);
        locale = locale.substr(0, locale.find_first_of(".@"));
        if (locale == "C" || locale == "POSIX" || locale.empty())
            return "en_US_POSIX";
        return locale;
    }
    return "en_US_POSIX";
}

} // namespace

// An ICU calendar set up as the owner says, at a moment.
class CalendarMachine {
public:
    // Without a date the machine stands at the current time, as ICU makes it. If ICU cannot build
    // the calendar the pointer is dropped and ok() turns false, so callers must test ok() before
    // using icu().
    CalendarMachine(const NSCalendar& calendar, std::optional<Date> date = std::nullopt)
    {
        UErrorCode status = U_ZERO_ERROR;
        // A calendar without a time zone works in GMT.
        auto name = calendar.timeZone() ? calendar.timeZone()->name() : std::string("GMT");
        // The ICU calendar takes ownership of the time zone made here. The locale is fixed because
        // the region's week rules are set explicitly below from the owner.
        m_calendar = std::make_unique<icu::GregorianCalendar>(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)), icu::Locale("en_US_POSIX"), status);
        if (U_FAILURE(status)) {
            m_calendar.reset();
            return;
        }
        // Proleptic Gregorian, as the platform's calendar.
        m_calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
        // Both number weekdays from Sunday as 1, so the value passes unchanged; the owner's setter
        // keeps it within 1 to 7.
        m_calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(calendar.firstWeekday()));
        m_calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(calendar.minimumDaysInFirstWeek()));
        if (date)
            setDate(*date);
    }

    // The status is sticky: ICU calls do nothing once it holds a failure. Several calls can
    // therefore be made in a row and checked once at the end.
    bool ok() const { return m_calendar && U_SUCCESS(m_status); }
    icu::GregorianCalendar& icu() { return *m_calendar; }
    UErrorCode& status() { return m_status; }

    void setDate(Date date) { m_calendar->setTime(udate(date), m_status); }
    // Reading the time makes ICU work out any fields set before, so values that are refused in
    // non-lenient mode show up here as nullopt.
    std::optional<Date> date()
    {
        UDate value = m_calendar->getTime(m_status);
        if (U_FAILURE(m_status))
            return std::nullopt;
        return dateOf(value);
    }
    long get(NSCalendarUnit unit)
    {
        // Months count from 0 here, so integer division by 3 groups them: August is 7, 7 / 3 is 2,
        // and the quarter is 3.
        if (unit == NSCalendarUnitQuarter)
            return m_calendar->get(UCAL_MONTH, m_status) / 3 + 1;
        // ICU keeps milliseconds, so the result is a multiple of a million: 250 ms gives
        // 250000000.
        if (unit == NSCalendarUnitNanosecond)
            return static_cast<long>(m_calendar->get(UCAL_MILLISECOND, m_status)) * 1000000L;
        auto field = fieldOf(unit);
        if (!field)
            return 0;
        return m_calendar->get(field->field, m_status) + field->offset;
    }

private:
    std::unique_ptr<icu::GregorianCalendar> m_calendar;
    UErrorCode m_status { U_ZERO_ERROR };
};

std::string NSCalendar::currentRegionIdentifier() { return regionFromEnvironment(); }

// Only the week rules are taken from the region's ICU calendar; the calculations themselves stay
// Gregorian whatever the region uses. If ICU fails, the week starts on Sunday and one day is
// enough for a first week.
std::shared_ptr<NSCalendar> NSCalendar::currentCalendar()
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale region(regionFromEnvironment().c_str());
    std::unique_ptr<icu::Calendar> regional(icu::Calendar::createInstance(region, status));
    long firstWeekday = 1;
    long minimumDays = 1;
    if (U_SUCCESS(status) && regional) {
        firstWeekday = regional->getFirstDayOfWeek(status);
        minimumDays = regional->getMinimalDaysInFirstWeek();
    }
    return makeObject<NSCalendar>(NSTimeZone::localTimeZone(), firstWeekday, minimumDays);
}

NSCalendar::NSCalendar(std::shared_ptr<NSTimeZone> timeZone, long firstWeekday, long minimumDaysInFirstWeek)
    : m_timeZone(std::move(timeZone))
{
    // Going through the setters applies their range checks to the constructor's arguments as well.
    setFirstWeekday(firstWeekday);
    setMinimumDaysInFirstWeek(minimumDaysInFirstWeek);
}

void NSCalendar::setTimeZone(std::shared_ptr<NSTimeZone> timeZone) { m_timeZone = std::move(timeZone); }
// A value outside 1 to 7 becomes 1 rather than being refused; the week calculations rely on this
// range.
void NSCalendar::setFirstWeekday(long weekday) { m_firstWeekday = weekday >= 1 && weekday <= 7 ? weekday : 1; }
void NSCalendar::setMinimumDaysInFirstWeek(long days) { m_minimumDaysInFirstWeek = days >= 1 && days <= 7 ? days : 1; }

long NSCalendar::component(NSCalendarUnit unit, Date date) const
{
    CalendarMachine machine(*this, date);
    if (!machine.ok())
        return 0;
    long value = machine.get(unit);
    // The status is checked again because the read itself can fail. A 0 can thus mean failure,
    // though it is also a real value for units such as the hour.
    return machine.ok() ? value : 0;
}

NSDateComponents NSCalendar::components(unsigned long units, Date date) const
{
    NSDateComponents result;
    CalendarMachine machine(*this, date);
    if (!machine.ok())
        return result;
    for (auto unit : kAllUnits) {
        if (units & unit)
            result.setValueForComponent(unit, machine.get(unit));
    }
    return result;
}

// Splits the span between two dates into the requested units, largest first. ICU's fieldDifference
// moves the calendar forward by the whole units it counted, so the next unit measures what is
// left: from 15 January to 20 March, months give 2 and days then give 5. A target before the start
// gives negative values.
NSDateComponents NSCalendar::components(unsigned long units, Date from, Date to) const
{
    NSDateComponents result;
    CalendarMachine machine(*this, from);
    if (!machine.ok())
        return result;
    const NSCalendarUnit ordered[] = { NSCalendarUnitEra, NSCalendarUnitYear, NSCalendarUnitMonth,
        NSCalendarUnitWeekOfYear, NSCalendarUnitDay, NSCalendarUnitHour, NSCalendarUnitMinute, NSCalendarUnitSecond };
    for (auto unit : ordered) {
        if (!(units & unit))
            continue;
        // Safe to dereference below, since the list holds neither quarter nor nanosecond.
        auto field = fieldOf(unit);
        long value = machine.icu().fieldDifference(udate(to), field->field, machine.status());
        // On an error the units already counted are returned and the rest stay unset.
        if (!machine.ok())
            return result;
        result.setValueForComponent(unit, value);
    }
    return result;
}

std::optional<Date> NSCalendar::dateFromComponents(const NSDateComponents& components) const
{
    CalendarMachine machine(*this);
    if (!machine.ok())
        return std::nullopt;
    auto& calendar = machine.icu();
    // Clearing first removes the current time the machine was made with; otherwise its
    // milliseconds would leak into the result.
    calendar.clear();
    // With leniency off, a day such as 30 February makes the conversion fail and the method return
    // nullopt instead of rolling over into March.
    calendar.setLenient(false);
    // Missing parts fall back to the start of their range: year, month and day to 1, the time to
    // midnight. Weekday and week components are not read.
    calendar.set(UCAL_YEAR, static_cast<int32_t>(components.year.value_or(1)));
    calendar.set(UCAL_MONTH, static_cast<int32_t>(components.month.value_or(1) - 1));
    calendar.set(UCAL_DATE, static_cast<int32_t>(components.day.value_or(1)));
    calendar.set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(components.hour.value_or(0)));
    calendar.set(UCAL_MINUTE, static_cast<int32_t>(components.minute.value_or(0)));
    calendar.set(UCAL_SECOND, static_cast<int32_t>(components.second.value_or(0)));
    return machine.date();
}

// Adds the larger units first, and the order affects the result because ICU pins the day to the
// month's length. From 30 January 2023, one month and one day give 28 February, then 1 March; with
// the day first it would be 31 January, then 28 February.
std::optional<Date> NSCalendar::dateByAddingComponents(const NSDateComponents& components, Date date) const
{
    CalendarMachine machine(*this, date);
    if (!machine.ok())
        return std::nullopt;
    auto& calendar = machine.icu();
    const NSCalendarUnit ordered[] = { NSCalendarUnitEra, NSCalendarUnitYear, NSCalendarUnitMonth,
        NSCalendarUnitWeekOfYear, NSCalendarUnitDay, NSCalendarUnitHour, NSCalendarUnitMinute, NSCalendarUnitSecond };
    for (auto unit : ordered) {
        auto amount = components.valueForComponent(unit);
        // Unset and zero amounts are skipped; negative ones go through and move the date back.
        if (!amount || !*amount)
            continue;
        // ICU takes a 32-bit amount, so a larger one is refused here instead of being cut down by
        // the cast.
        if (*amount > INT32_MAX || *amount < INT32_MIN)
            return std::nullopt;
        calendar.add(fieldOf(unit)->field, static_cast<int32_t>(*amount), machine.status());
        if (!machine.ok())
            return std::nullopt;
    }
    auto result = machine.date();
    // Nanoseconds have no ICU field and are added to the finished date as a fraction of a second.
    if (result && components.nanosecond)
        result->timeIntervalSinceReferenceDate += *components.nanosecond / 1e9;
    return result;
}

// Wraps the single amount in components, so the limits and failure cases of dateByAddingComponents
// apply here too.
std::optional<Date> NSCalendar::dateByAddingUnit(NSCalendarUnit unit, long value, Date date) const
{
    NSDateComponents components;
    components.setValueForComponent(unit, value);
    return dateByAddingComponents(components, date);
}

// The range holds the first value of the smaller unit and how many there are. Pairs not listed
// below give NSNotFound with length 0.
NSRange NSCalendar::rangeOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger, Date date) const
{
    constexpr NSRange notFound { NSNotFound, 0 };
    CalendarMachine machine(*this, date);
    if (!machine.ok())
        return notFound;
    auto& calendar = machine.icu();
    // Asks ICU for the limits that hold at this very date: days in February 2024 run from 1 to 29,
    // giving {1, 29}. The offset shifts both ends, so months 0 to 11 become {1, 12}.
    auto actualRange = [&](UCalendarDateFields field, long offset) -> NSRange {
        long minimum = calendar.getActualMinimum(field, machine.status()) + offset;
        long maximum = calendar.getActualMaximum(field, machine.status()) + offset;
        if (!machine.ok() || maximum < minimum)
            return notFound;
        return { static_cast<std::size_t>(minimum), static_cast<std::size_t>(maximum - minimum + 1) };
    };
    if (smaller == NSCalendarUnitDay && larger == NSCalendarUnitMonth)
        return actualRange(UCAL_DATE, 0);
    if (smaller == NSCalendarUnitDay && larger == NSCalendarUnitYear)
        return actualRange(UCAL_DAY_OF_YEAR, 0);
    if (smaller == NSCalendarUnitMonth && larger == NSCalendarUnitYear)
        return actualRange(UCAL_MONTH, 1);
    if (smaller == NSCalendarUnitWeekOfMonth && larger == NSCalendarUnitMonth)
        return actualRange(UCAL_WEEK_OF_MONTH, 0);
    if (smaller == NSCalendarUnitWeekOfYear && larger == NSCalendarUnitYear)
        return actualRange(UCAL_WEEK_OF_YEAR, 0);
    // This pair and the ones below are fixed and ignore the date; a day counts as 24 hours even
    // when the clocks change.
    if (smaller == NSCalendarUnitWeekday && larger == NSCalendarUnitWeekOfYear)
        return { 1, 7 };
    if (smaller == NSCalendarUnitHour && larger == NSCalendarUnitDay)
        return { 0, 24 };
    if (smaller == NSCalendarUnitMinute && larger == NSCalendarUnitHour)
        return { 0, 60 };
    if (smaller == NSCalendarUnitSecond && larger == NSCalendarUnitMinute)
        return { 0, 60 };
    return notFound;
}

// Moves the calendar back to the start of the unit, reads that moment, then adds one unit and
// reads the end. The length is the difference, so it follows the real calendar rather than a fixed
// number of seconds.
std::optional<NSDateInterval> NSCalendar::dateIntervalOfUnit(NSCalendarUnit unit, Date date) const
{
    CalendarMachine machine(*this, date);
    if (!machine.ok())
        return std::nullopt;
    auto& calendar = machine.icu();
    UCalendarDateFields step;
    switch (unit) {
    case NSCalendarUnitYear:
        // ICU does not resolve the fields until they are needed, so month and day take effect
        // together and a day 31 cannot spill over in between.
        calendar.set(UCAL_MONTH, 0);
        calendar.set(UCAL_DATE, 1);
        step = UCAL_YEAR;
        break;
    case NSCalendarUnitMonth:
        calendar.set(UCAL_DATE, 1);
        step = UCAL_MONTH;
        break;
    case NSCalendarUnitWeekOfYear:
    case NSCalendarUnitWeekOfMonth: {
        // Days since the week began. With Monday (2) as first weekday, a Sunday (1) gives (1 - 2 +
        // 7) % 7 = 6; adding 7 keeps the left side of the remainder from going negative.
        long back = (machine.get(NSCalendarUnitWeekday) - m_firstWeekday + 7) % 7;
        calendar.add(UCAL_DATE, static_cast<int32_t>(-back), machine.status());
        // Both week units step by a whole week, so a week that crosses the end of a month is not
        // cut there.
        step = UCAL_WEEK_OF_YEAR;
        break;
    }
    case NSCalendarUnitDay:
        step = UCAL_DATE;
        break;
    case NSCalendarUnitHour:
        // The cases fall through on purpose: an hour clears minutes, seconds and milliseconds, a
        // minute the last two, a second just the milliseconds.
        calendar.set(UCAL_MINUTE, 0);
        [[fallthrough]];
    case NSCalendarUnitMinute:
        calendar.set(UCAL_SECOND, 0);
        [[fallthrough]];
    case NSCalendarUnitSecond:
        calendar.set(UCAL_MILLISECOND, 0);
        step = unit == NSCalendarUnitHour ? UCAL_HOUR_OF_DAY : unit == NSCalendarUnitMinute ? UCAL_MINUTE : UCAL_SECOND;
        break;
    default:
        return std::nullopt;
    }
    // Units of a day or longer begin at local midnight, so the time fields are cleared after the
    // date has been moved.
    if (step == UCAL_YEAR || step == UCAL_MONTH || step == UCAL_WEEK_OF_YEAR || step == UCAL_DATE) {
        calendar.set(UCAL_HOUR_OF_DAY, 0);
        calendar.set(UCAL_MINUTE, 0);
        calendar.set(UCAL_SECOND, 0);
        calendar.set(UCAL_MILLISECOND, 0);
    }
    // The start must be read before the calendar is advanced, as the same machine then yields the
    // end.
    auto start = machine.date();
    if (!start)
        return std::nullopt;
    // Adding by calendar field accounts for clock changes: a day that loses an hour comes out as
    // 82800 seconds instead of 86400.
    calendar.add(step, 1, machine.status());
    auto end = machine.date();
    if (!end)
        return std::nullopt;
    return NSDateInterval { *start, end->timeIntervalSinceReferenceDate - start->timeIntervalSinceReferenceDate };
}

Date NSCalendar::startOfDayForDate(Date date) const
{
    auto interval = dateIntervalOfUnit(NSCalendarUnitDay, date);
    // When no interval can be worked out, the date comes back unchanged.
    return interval ? interval->startDate : date;
}
