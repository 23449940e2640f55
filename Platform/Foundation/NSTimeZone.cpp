/*
 * Resolves zone names through ICU and computes offsets from GMT. A zone object stores only its
 * identifier, so each offset query builds the ICU zone again from the name.
 */
#include "NSTimeZone.h"

#include <cstdlib>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

// ICU answers an unrecognised name with a zone called "Etc/Unknown" instead of null, so the id has
// to be compared.
std::unique_ptr<icu::TimeZone> knownZone(std::string_view name)
{
    if (name.empty())
        return nullptr;
    std::unique_ptr<icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()))));
    icu::UnicodeString id;
    zone->getID(id);
    if (id == icu::UnicodeString(u"Etc/Unknown"))
        return nullptr;
    return zone;
}

std::string identifierOf(const icu::TimeZone& zone)
{
    icu::UnicodeString id;
    zone.getID(id);
    std::string name;
    id.toUTF8String(name);
    return name;
}

} // namespace

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithName(std::string_view name)
{
    auto zone = knownZone(name);
    if (!zone)
        return nullptr;
    return makeObject<NSTimeZone>(identifierOf(*zone));
}

std::shared_ptr<NSTimeZone> NSTimeZone::localTimeZone()
{
    if (const char* tz = std::getenv("TZ")) {
        std::string_view name(tz);
        if (name.starts_with(':'))
            name.remove_prefix(1);
        // An empty or unknown TZ falls through to the host's zone.
        if (auto zone = knownZone(name))
            return makeObject<NSTimeZone>(identifierOf(*zone));
    }
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    if (host) {
        auto name = identifierOf(*host);
        if (name != "Etc/Unknown")
            return makeObject<NSTimeZone>(name);
    }
    return makeObject<NSTimeZone>("GMT");
}

long NSTimeZone::secondsFromGMTForDate(Date date) const
{
    // The public constructor accepts unchecked names; an unknown one yields 0 here.
    auto zone = knownZone(m_name);
    if (!zone)
        return 0;
    int32_t rawOffset = 0;
    int32_t dstOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds, and false says the date is in UTC, not local time. Paris in
    // summer: (3600000 + 3600000) / 1000 = 7200.
    zone->getOffset(date.timeIntervalSince1970() * 1000.0, false, rawOffset, dstOffset, status);
    if (U_FAILURE(status))
        return 0;
    return (rawOffset + dstOffset) / 1000;
}
