/*
 * Formats and parses dates through ICU. Each call builds a new SimpleDateFormat from the current
 * pattern, locale and zone name, so a changed setting takes effect at the next call and no ICU
 * object is kept between calls.
 */
#include "NSDateFormatter.h"

#include "NSCalendar.h"

#include <limits>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

namespace {

std::unique_ptr<icu::SimpleDateFormat> makeFormat(
    const std::string& pattern, const std::string& localeIdentifier, const std::string& zoneName)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale(localeIdentifier.c_str());
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    auto* calendar = new icu::GregorianCalendar(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneName)), locale, status);
    if (U_FAILURE(status)) {
        delete calendar;
        return nullptr;
    }
    // Moves the switch from the Julian calendar before all usable dates, so that old dates follow
    // Gregorian rules too: 1500 is no leap year.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    // The format owns the calendar from here on. Strictness is set afterwards because it is passed
    // on to the calendar the format holds.
    format->adoptCalendar(calendar);
    format->setLenient(false);
    return format;
}

} // namespace

NSDateFormatter::NSDateFormatter()
    : m_localeIdentifier(NSCalendar::currentRegionIdentifier())
    , m_timeZone(NSTimeZone::localTimeZone())
{
}

void NSDateFormatter::setTimeZone(std::shared_ptr<NSTimeZone> timeZone)
{
    // A null zone means the local one, so m_timeZone can be used without a check.
    m_timeZone = timeZone ? std::move(timeZone) : NSTimeZone::localTimeZone();
}

std::string NSDateFormatter::stringFromDate(Date date) const
{
    auto format = makeFormat(m_dateFormat, m_localeIdentifier, m_timeZone->name());
    if (!format)
        return {};
    icu::UnicodeString text;
    // ICU counts milliseconds since 1970: 1.5 seconds is passed as 1500.
    format->format(date.timeIntervalSince1970() * 1000.0, text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<Date> NSDateFormatter::dateFromString(std::string_view text) const
{
    auto format = makeFormat(m_dateFormat, m_localeIdentifier, m_timeZone->name());
    if (!format || text.empty())
        return std::nullopt;
    auto subject = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    UDate parsed = format->parse(subject, position);
    // Parsing may stop early without an error, so text left over, as in "2024-01-01x" for
    // yyyy-MM-dd, is refused here.
    if (position.getErrorIndex() >= 0 || position.getIndex() != subject.length())
        return std::nullopt;
    return Date::fromUnixTime(parsed / 1000.0);
}
