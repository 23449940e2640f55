/*
 * Checks calendar fields, parsing, formatting, date arithmetic, week numbering and comparisons
 * against dates with known answers. The fixture fixes the zone and region first, because the
 * expected values depend on both. Test bodies build instants with local() in New York time, or
 * with utc() where the expectation is about zone conversion. Two tests switch the region partway
 * by nesting another ScopedEnvironment, so statements after that point run under different rules
 * from those before it.
 */
#include "Date+Extensions.h"
#include "NSCalendar.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

// Runs each test in a fixed zone and region; weeks start on Sunday in en_US and on Monday in de_DE.
class DateExtensionsTest : public testing::Test {
protected:
    // Expected values below rely on this zone being five hours behind UTC in winter and moving its
    // clocks forward on 10 March 2024.
    ScopedEnvironment m_tz { "TZ", "America/New_York" };
    ScopedEnvironment m_region { "LC_ALL", "en_US.UTF-8" };

    // Omitted time parts are zero, so local(2024, 2, 1) is midnight in New York. The result is
    // dereferenced at once, so the arguments must name a date the calendar can build.
    static Date local(long year, long month, long day, long hour = 0, long minute = 0, long second = 0)
    {
        return *NSCalendar::currentCalendar()->dateFromComponents(
            { .year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second });
    }
    static Date utc(long year, long month, long day, long hour = 0)
    {
        // The zone is passed explicitly, which keeps these instants independent of the TZ value
        // set by the fixture.
        NSCalendar calendar(NSTimeZone::timeZoneWithName("UTC"), 1, 1);
        return *calendar.dateFromComponents({ .year = year, .month = month, .day = day, .hour = hour });
    }
};

} // namespace

TEST(Weekday, RawValuesAreTheSevenEnglishNames)
{
    EXPECT_EQ(rawValue(Weekday::monday), "Monday");
    EXPECT_EQ(rawValue(Weekday::sunday), "Sunday");
    EXPECT_EQ(fromRaw<Weekday>("Wednesday"), Weekday::wednesday);
    // Matching is exact: different case, an abbreviation, an empty string and a trailing space
    // each give no weekday.
    for (const char* other : { "monday", "MONDAY", "Mon", "", "Sunday " })
        EXPECT_EQ(fromRaw<Weekday>(other), std::nullopt) << other;
}

TEST_F(DateExtensionsTest, FieldsAndWeekdays)
{
    // All six parts have different values, so a getter that returned the wrong field would fail.
    // The date is also a leap day.
    Date date = local(2024, 2, 29, 22, 30, 15);
    EXPECT_EQ(DateExtensions::year(date), 2024);
    EXPECT_EQ(DateExtensions::month(date), 2);
    EXPECT_EQ(DateExtensions::day(date), 29);
    EXPECT_EQ(DateExtensions::hour(date), 22);
    EXPECT_EQ(DateExtensions::minute(date), 30);
    EXPECT_EQ(DateExtensions::second(date), 15);
    EXPECT_EQ(DateExtensions::weekday(date), Weekday::thursday);
    const Weekday fromMonday[] = { Weekday::monday, Weekday::tuesday, Weekday::wednesday, Weekday::thursday,
        Weekday::friday, Weekday::saturday, Weekday::sunday };
    // 13 May 2024 is a Monday, so offsets 0 to 6 run through Sunday 19 May and cover each weekday
    // once.
    for (long offset = 0; offset < 7; ++offset)
        EXPECT_EQ(DateExtensions::weekday(local(2024, 5, 13 + offset)), fromMonday[offset]);

    // Day and month names stay English under a French region. The weekday result must hold too,
    // since the raw values of Weekday are English names.
    ScopedEnvironment french("LC_ALL", "fr_FR.UTF-8");
    EXPECT_EQ(DateExtensions::stringValue(date, "EEEE d MMMM"), "Thursday 29 February");
    EXPECT_EQ(DateExtensions::weekday(date), Weekday::thursday);
}

TEST_F(DateExtensionsTest, ParsingAndFormatting)
{
    // With true, the text is read as midnight in a zone eight hours ahead of UTC, which is 16:00
    // UTC on the 28th. With false, it is midnight in New York, which is 05:00 UTC on the 29th.
    EXPECT_EQ(DateExtensions::date("2024-02-29", "yyyy-MM-dd", true), utc(2024, 2, 28, 16));
    EXPECT_EQ(DateExtensions::date("2024-02-29", "yyyy-MM-dd", false), utc(2024, 2, 29, 5));
    // An impossible day is rejected and not rolled over into 1 March.
    EXPECT_EQ(DateExtensions::date("2024-02-30", "yyyy-MM-dd", true), std::nullopt);
    EXPECT_EQ(DateExtensions::date("yesterday", "yyyy-MM-dd", false), std::nullopt);
    // The formatter writes in the current zone, never in the parser's fixed one.
    EXPECT_EQ(DateExtensions::stringValue(utc(2024, 2, 28, 16), "yyyy-MM-dd HH:mm"), "2024-02-28 11:00");
    // The number counts seconds from the start of 1970 in UTC, so half a second later it is still
    // 19:00 on 31 December in New York.
    EXPECT_EQ(DateExtensions::dateString(0.5, "yyyy-MM-dd HH:mm:ss.SSS zzz"), "1969-12-31 19:00:00.500 EST");
}

TEST_F(DateExtensionsTest, DayAndMonthArithmetic)
{
    EXPECT_EQ(DateExtensions::yesterday(local(2024, 3, 1, 10)), local(2024, 2, 29, 10));
    EXPECT_EQ(DateExtensions::dateAdd(local(2024, 12, 31, 8), 1), local(2025, 1, 1, 8));
    // Only 23 hours separate these two noons, so adding a fixed 86400 seconds would give 13:00.
    // The step has to be a calendar day.
    EXPECT_EQ(DateExtensions::dateAdd(local(2024, 3, 9, 12), 1), local(2024, 3, 10, 12)); // across the DST change
    EXPECT_EQ(DateExtensions::dateAdd(local(2024, 3, 10, 12), -10), local(2024, 2, 29, 12));
    // A day that the target month lacks is cut to that month's last day, so 31 January becomes 28
    // February in 2023 and 29 February in 2024. The time of day is kept.
    EXPECT_EQ(DateExtensions::dayOfNextMonth(local(2023, 1, 31, 9)), local(2023, 2, 28, 9));
    EXPECT_EQ(DateExtensions::dayOfNextMonth(local(2024, 1, 31)), local(2024, 2, 29));
    EXPECT_EQ(DateExtensions::dayOfPreviousMonth(local(2024, 3, 31)), local(2024, 2, 29));
    EXPECT_EQ(DateExtensions::dayOfPreviousMonth(local(2024, 1, 15)), local(2023, 12, 15));
}

TEST_F(DateExtensionsTest, MonthBoundsAndDayCounts)
{
    // The first, a middle and the last day must give the same bounds. Both bounds are midnight, so
    // the 23:59 of the input has to be dropped.
    for (long day : { 1, 15, 29 }) {
        Date date = local(2024, 2, day, 23, 59);
        EXPECT_EQ(DateExtensions::firstDayOfMonth(date), local(2024, 2, 1));
        EXPECT_EQ(DateExtensions::lastDayOfMonth(date), local(2024, 2, 29));
        EXPECT_EQ(DateExtensions::dayCountOfMonth(date), 29);
    }
    EXPECT_EQ(DateExtensions::lastDayOfMonth(local(2024, 12, 5)), local(2024, 12, 31));
    EXPECT_EQ(DateExtensions::dayCountOfMonth(local(2023, 4, 5)), 30);
    // 2000 is divisible by 400 and is a leap year, while 1900 is divisible by 100 but not by 400
    // and is not.
    EXPECT_EQ(DateExtensions::daysInYear(2000), 366);
    EXPECT_EQ(DateExtensions::daysInYear(1900), 365);
    EXPECT_EQ(DateExtensions::daysInYear(2024), 366);
    EXPECT_EQ(DateExtensions::daysInYear(2023), 365);
    EXPECT_EQ(DateExtensions::daysOfYear(local(2024, 7, 1)), 366);
    // This result depends on the day the test runs, so only properties that hold in any month are
    // checked.
    auto first = DateExtensions::firstDayOfCurrentMonth();
    EXPECT_EQ(DateExtensions::day(first), 1);
    EXPECT_EQ(DateExtensions::hour(first), 0);
    EXPECT_TRUE(DateExtensions::sameMonth(first, DateExtensions::lastDayOfCurrentMonth()));
}

TEST_F(DateExtensionsTest, WeeksRunFromMonday)
{
    // These years begin on a Saturday, Sunday, Monday, Wednesday and Saturday, and 1 January must
    // be in week 1 in each of them.
    for (long year : { 2022, 2023, 2024, 2025, 2028 }) {
        EXPECT_EQ(DateExtensions::week(local(year, 1, 1, 12)), 1) << year;
        // Every Sunday is in the week of the Saturday before, unless that Saturday is 1 January.
        for (Date day = local(year, 1, 2, 12); DateExtensions::year(day) == year;
             day = DateExtensions::dateAdd(day, 1)) {
            if (DateExtensions::weekday(day) != Weekday::sunday)
                continue;
            Date saturday = DateExtensions::yesterday(day);
            // This skips 2 January in 2022 and 2028. In 2023 the Sunday is 1 January itself, which
            // the loop leaves out by starting on the 2nd.
            if (DateExtensions::month(saturday) == 1 && DateExtensions::day(saturday) == 1)
                continue;
            EXPECT_EQ(DateExtensions::week(day), DateExtensions::week(saturday))
                << DateExtensions::stringValue(day, "yyyy-MM-dd");
        }
    }
    // 7 January 2024 is a Sunday and closes week 1, and the Monday after it opens week 2.
    EXPECT_EQ(DateExtensions::week(local(2024, 1, 7)), 1);
    EXPECT_EQ(DateExtensions::week(local(2024, 1, 8)), 2);
    // May 2024 starts on a Wednesday, so its Monday weeks are 1 to 5, 6 to 12 and 13 to 19, which
    // puts the 15th in the third.
    EXPECT_EQ(DateExtensions::weekIndexOfMonth(local(2024, 5, 15)), 3);
}

TEST_F(DateExtensionsTest, DaysForWholeWeekDependOnTheFirstWeekday)
{
    auto days = [](Date date) {
        std::vector<std::string> texts;
        for (auto day : DateExtensions::daysForWholeWeek(date))
            texts.push_back(DateExtensions::stringValue(day, "EEE d HH:mm"));
        return texts;
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(days(local(2024, 5, 15, 9, 30)),
        (List { "Mon 13 09:30", "Tue 14 09:30", "Wed 15 09:30", "Thu 16 09:30", "Fri 17 09:30", "Sat 18 09:30",
            "Sun 19 09:30" }));
    EXPECT_EQ(days(local(2024, 5, 19)).front(), "Mon 20 00:00");
    EXPECT_EQ(days(local(2024, 5, 19)).back(), "Sun 26 00:00");

    // The same 15 May now gives a list from Sunday to Saturday, so the change comes from the
    // region alone.
    ScopedEnvironment german("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(days(local(2024, 5, 15, 9, 30)),
        (List { "Sun 12 09:30", "Mon 13 09:30", "Tue 14 09:30", "Wed 15 09:30", "Thu 16 09:30", "Fri 17 09:30",
            "Sat 18 09:30" }));
    EXPECT_EQ(days(local(2024, 5, 12)).front(), "Sun 12 00:00");
}

TEST_F(DateExtensionsTest, Comparisons)
{
    Date morning = local(2024, 4, 10, 8, 15, 1);
    EXPECT_TRUE(DateExtensions::sameDay(morning, local(2024, 4, 10, 23, 59)));
    // The day number matches but the month differs, and the next line differs only in the year.
    // Comparing a single field would wrongly accept both.
    EXPECT_FALSE(DateExtensions::sameDay(morning, local(2024, 5, 10, 8, 15)));
    EXPECT_FALSE(DateExtensions::sameDay(morning, local(2023, 4, 10, 8, 15)));
    EXPECT_TRUE(DateExtensions::sameHour(morning, local(2024, 4, 10, 8, 59)));
    EXPECT_FALSE(DateExtensions::sameHour(morning, local(2024, 4, 10, 9, 15)));
    EXPECT_TRUE(DateExtensions::sameMinute(morning, local(2024, 4, 10, 8, 15, 59)));
    EXPECT_FALSE(DateExtensions::sameMinute(morning, local(2024, 4, 11, 8, 15, 1)));
    EXPECT_TRUE(DateExtensions::sameMonth(morning, local(2024, 4, 30)));
    EXPECT_FALSE(DateExtensions::sameMonth(morning, local(2023, 4, 10)));
    EXPECT_TRUE(DateExtensions::sameYear(morning, local(2024, 12, 31, 23)));
    EXPECT_FALSE(DateExtensions::sameYear(morning, local(2025, 1, 1)));
    // 22 April 2024 is a Monday and the 28th is the Sunday that ends its week, so the 29th below
    // falls in the next one.
    EXPECT_TRUE(DateExtensions::sameWeek(local(2024, 4, 22), local(2024, 4, 28, 23)));
    EXPECT_FALSE(DateExtensions::sameWeek(local(2024, 4, 28), local(2024, 4, 29)));
    EXPECT_FALSE(DateExtensions::sameWeek(local(2024, 4, 29), local(2024, 5, 1))); // one week, two months
}
