/*
 * Checks calendar, time zone and date formatter results against instants built from UTC fields.
 * The helper turns fields into one absolute Date, so an expected value never depends on the zone
 * under test, and the tests then read that instant in other zones. Process-wide zone and locale
 * settings are replaced through scoped environment objects, so each lookup has to run while its
 * object is alive.
 */
#include "NSCalendar.h"
#include "NSDateFormatter.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

// The fields must name a real date: dateFromComponents answers nullopt for one such as 29 February
// 2023, and the result is dereferenced here directly.
Date utc(int year, int month, int day, int hour = 0, int minute = 0)
{
    NSCalendar calendar(NSTimeZone::timeZoneWithName("UTC"), 1, 1);
    return *calendar.dateFromComponents({ .year = year, .month = month, .day = day, .hour = hour, .minute = minute });
}

} // namespace

TEST(NSTimeZone, NamesAndTheProcessZone)
{
    EXPECT_EQ(NSTimeZone::timeZoneWithName("No/Such_Zone"), nullptr);
    auto shanghai = NSTimeZone::timeZoneWithName("Asia/Shanghai");
    ASSERT_TRUE(shanghai);
    EXPECT_EQ(shanghai->secondsFromGMTForDate(utc(2024, 2, 29)), 8 * 3600);
    {
        // POSIX allows a leading colon in TZ, and the reported name must come back without it.
        // Berlin is on summer time in July, hence two hours and not one.
        ScopedEnvironment tz("TZ", ":Europe/Berlin");
        EXPECT_EQ(NSTimeZone::localTimeZone()->name(), "Europe/Berlin");
        EXPECT_EQ(NSTimeZone::localTimeZone()->secondsFromGMTForDate(utc(2024, 7, 1)), 2 * 3600);
    }
    ScopedEnvironment tz("TZ", "UTC");
    EXPECT_EQ(NSTimeZone::localTimeZone()->secondsFromGMTForDate(utc(2024, 7, 1)), 0);
}

TEST(NSCalendar, FieldsArithmeticAndRanges)
{
    NSCalendar calendar(NSTimeZone::timeZoneWithName("America/New_York"), 1, 1);
    Date date = utc(2024, 3, 1, 3, 30); // 29 February 2024, 22:30 in New York
    auto fields = calendar.components(
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour | NSCalendarUnitWeekday,
        date);
    EXPECT_EQ(fields.year, 2024);
    EXPECT_EQ(fields.month, 2);
    EXPECT_EQ(fields.day, 29);
    EXPECT_EQ(fields.hour, 22);
    EXPECT_EQ(fields.weekday, 5); // Thursday
    // A unit left out of the mask stays nullopt, although the minute of this instant is 30.
    EXPECT_EQ(fields.minute, std::nullopt);

    // The ranges hold a first value and a count, so { 1, 29 } means days 1 to 29. The month is
    // February, because the instant is read in New York and not in UTC.
    EXPECT_EQ(calendar.rangeOfUnit(NSCalendarUnitDay, NSCalendarUnitMonth, date), (NSRange { 1, 29 }));
    EXPECT_EQ(calendar.rangeOfUnit(NSCalendarUnitDay, NSCalendarUnitYear, date), (NSRange { 1, 366 }));

    // Adding a month clamps the day; adding days carries and keeps the wall-clock time across DST.
    auto jan31 = *calendar.dateFromComponents({ .year = 2023, .month = 1, .day = 31, .hour = 12 });
    auto nextMonth = *calendar.dateByAddingUnit(NSCalendarUnitMonth, 1, jan31);
    EXPECT_EQ(calendar.component(NSCalendarUnitMonth, nextMonth), 2);
    EXPECT_EQ(calendar.component(NSCalendarUnitDay, nextMonth), 28);
    auto beforeDst = *calendar.dateFromComponents({ .year = 2024, .month = 3, .day = 9, .hour = 12 });
    auto afterDst = *calendar.dateByAddingUnit(NSCalendarUnitDay, 1, beforeDst);
    EXPECT_EQ(calendar.component(NSCalendarUnitHour, afterDst), 12);
    // New York clocks went forward on 10 March 2024, so noon to noon lasts 23 hours. The
    // difference in days below is still 1, since it follows the calendar and not 24-hour blocks.
    EXPECT_EQ(afterDst.timeIntervalSinceReferenceDate - beforeDst.timeIntervalSinceReferenceDate, 23 * 3600);
    EXPECT_EQ(calendar.components(NSCalendarUnitDay, beforeDst, afterDst).day, 1);

    auto month = calendar.dateIntervalOfUnit(NSCalendarUnitMonth, date);
    ASSERT_TRUE(month);
    EXPECT_EQ(month->startDate, *calendar.dateFromComponents({ .year = 2024, .month = 2, .day = 1 }));
    EXPECT_EQ(month->endDate(), *calendar.dateFromComponents({ .year = 2024, .month = 3, .day = 1 }));
    EXPECT_EQ(calendar.startOfDayForDate(date), *calendar.dateFromComponents({ .year = 2024, .month = 2, .day = 29 }));
    // A day that does not exist is refused, not rolled over to 1 March.
    EXPECT_EQ(calendar.dateFromComponents({ .year = 2023, .month = 2, .day = 29 }), std::nullopt);
}

TEST(NSCalendar, CurrentCalendarFollowsTheEnvironment)
{
    ScopedEnvironment tz("TZ", "Asia/Tokyo");
    ScopedEnvironment time("LC_TIME", nullptr);
    {
        // LC_ALL outranks the other locale variables. German weeks start on Monday, which is 2
        // when Sunday counts as 1.
        ScopedEnvironment all("LC_ALL", "de_DE.UTF-8");
        auto calendar = NSCalendar::currentCalendar();
        EXPECT_EQ(calendar->timeZone()->name(), "Asia/Tokyo");
        EXPECT_EQ(calendar->firstWeekday(), 2);
        EXPECT_EQ(calendar->minimumDaysInFirstWeek(), 4);
    }
    ScopedEnvironment all("LC_ALL", "C");
    EXPECT_EQ(NSCalendar::currentCalendar()->firstWeekday(), 1);
}

TEST(NSDateFormatter, FormatsAndParsesStrictly)
{
    NSDateFormatter formatter;
    formatter.setLocaleIdentifier("en_US_POSIX");
    formatter.setTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    formatter.setDateFormat("yyyy-MM-dd");
    EXPECT_EQ(formatter.dateFromString("2024-02-29"), utc(2024, 2, 28, 16));
    // These fail for different reasons: a day the month lacks, text left over after a full match,
    // no text, and another field order.
    for (const char* bad : { "2024-02-30", "2023-02-29", "2024-02-29 trailing", "", "29.02.2024" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(formatter.dateFromString(bad), std::nullopt);
    }
    formatter.setDateFormat("EEEE d MMMM yyyy HH:mm");
    // 16:05 UTC plus eight hours is 00:05 on the next day, so weekday and day must come from the
    // formatter's zone too.
    EXPECT_EQ(formatter.stringFromDate(utc(2024, 2, 28, 16, 5)), "Thursday 29 February 2024 00:05");
    formatter.setLocaleIdentifier("fr_FR");
    EXPECT_EQ(formatter.stringFromDate(utc(2024, 2, 28, 16, 5)), "jeudi 29 f\xC3\xA9vrier 2024 00:05");
}
