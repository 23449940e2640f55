/*
 * Defines the calendar units as bit flags and a plain record with one optional field per unit.
 * Units can be OR-ed into a mask to ask for several fields, while the two accessors take a single
 * unit and reach the matching field.
 */
#pragma once

#include <optional>

// The platform's calendar unit bits.
enum NSCalendarUnit : unsigned long {
    NSCalendarUnitEra = 1UL << 1,
    NSCalendarUnitYear = 1UL << 2,
    NSCalendarUnitMonth = 1UL << 3,
    NSCalendarUnitDay = 1UL << 4,
    NSCalendarUnitHour = 1UL << 5,
    NSCalendarUnitMinute = 1UL << 6,
    NSCalendarUnitSecond = 1UL << 7,
    // Bit 8 has no unit here, so the values are not consecutive: second is 128 and weekday is 512.
    NSCalendarUnitWeekday = 1UL << 9,
    NSCalendarUnitWeekdayOrdinal = 1UL << 10,
    NSCalendarUnitQuarter = 1UL << 11,
    NSCalendarUnitWeekOfMonth = 1UL << 12,
    NSCalendarUnitWeekOfYear = 1UL << 13,
    NSCalendarUnitYearForWeekOfYear = 1UL << 14,
    NSCalendarUnitNanosecond = 1UL << 15,
};

// Calendar fields of a date, or amounts to add; an absent field is the platform's "undefined".
struct NSDateComponents {
    std::optional<long> era {};
    std::optional<long> year {};
    std::optional<long> month {};
    std::optional<long> day {};
    std::optional<long> hour {};
    std::optional<long> minute {};
    std::optional<long> second {};
    std::optional<long> nanosecond {};
    std::optional<long> weekday {};
    std::optional<long> weekdayOrdinal {};
    std::optional<long> quarter {};
    std::optional<long> weekOfMonth {};
    std::optional<long> weekOfYear {};
    std::optional<long> yearForWeekOfYear {};

    std::optional<long> valueForComponent(NSCalendarUnit unit) const;
    void setValueForComponent(NSCalendarUnit unit, std::optional<long> value);
    // Compares field by field; an absent field differs from one that holds 0.
    bool operator==(const NSDateComponents&) const = default;
};
