/*
 * Keeps one begin date and one end date and answers whether the current time lies strictly between
 * them; until set has stored both, the answer is false.
 */
#include "QZAppleReview.h"

#include "Clock.h"
#include "NSDateFormatter.h"
#include "NSTimeZone.h"

std::shared_ptr<QZAppleReview> QZAppleReview::shared()
{
    static auto instance = std::make_shared<QZAppleReview>();
    return instance;
}

void QZAppleReview::set(const std::string& begin, const std::string& end)
{
    NSDateFormatter formatter;
    // The fixed POSIX locale keeps the user's region and 12-hour clock settings from changing how
    // the pattern is read.
    formatter.setLocaleIdentifier("en_US_POSIX");
    formatter.setDateFormat("yyyy-MM-dd HH:mm:ss");
    formatter.setTimeZone(NSTimeZone::timeZoneWithName("Asia/Shanghai"));
    auto review = shared();
    review->m_beginDate = formatter.dateFromString(begin);
    review->m_endDate = formatter.dateFromString(end);
}

bool QZAppleReview::isReviewing()
{
    auto review = shared();
    if (!review->m_beginDate || !review->m_endDate)
        return false;
    auto now = Clock::current()->date().timeIntervalSinceReferenceDate;
    return review->m_beginDate->timeIntervalSinceReferenceDate < now
        && review->m_endDate->timeIntervalSinceReferenceDate > now;
}
