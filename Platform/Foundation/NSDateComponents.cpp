/*
 * Reads and writes date fields by calendar unit. Both accessors go through one lookup that turns a
 * unit into a pointer to its field, so a new unit needs its case only there.
 */
#include "NSDateComponents.h"

namespace {

// A template so that it serves both accessors: a const object yields a pointer to const, a mutable
// one a writable pointer.
template <typename Components> auto fieldOf(Components& components, NSCalendarUnit unit) -> decltype(&components.year)
{
    switch (unit) {
    case NSCalendarUnitEra:
        return &components.era;
    case NSCalendarUnitYear:
        return &components.year;
    case NSCalendarUnitMonth:
        return &components.month;
    case NSCalendarUnitDay:
        return &components.day;
    case NSCalendarUnitHour:
        return &components.hour;
    case NSCalendarUnitMinute:
        return &components.minute;
    case NSCalendarUnitSecond:
        return &components.second;
    case NSCalendarUnitNanosecond:
        return &components.nanosecond;
    case NSCalendarUnitWeekday:
        return &components.weekday;
    case NSCalendarUnitWeekdayOrdinal:
        return &components.weekdayOrdinal;
    case NSCalendarUnitQuarter:
        return &components.quarter;
    case NSCalendarUnitWeekOfMonth:
        return &components.weekOfMonth;
    case NSCalendarUnitWeekOfYear:
        return &components.weekOfYear;
    case NSCalendarUnitYearForWeekOfYear:
        return &components.yearForWeekOfYear;
    }
    // Reached by a value that is no single listed unit, such as Year | Month; reads then give
    // nullopt and writes do nothing.
    return nullptr;
}

} // namespace

std::optional<long> NSDateComponents::valueForComponent(NSCalendarUnit unit) const
{
    auto* field = fieldOf(*this, unit);
    return field ? *field : std::nullopt;
}

void NSDateComponents::setValueForComponent(NSCalendarUnit unit, std::optional<long> value)
{
    if (auto* field = fieldOf(*this, unit))
        *field = value;
}
