#pragma once

#include "Value.h"

#include <memory>
#include <optional>
#include <string>

// A review-period window: two optional dates, given as "yyyy-MM-dd HH:mm:ss" in Shanghai time. One shared
// instance, made on first use; main thread.
class QZAppleReview {
public:
    static std::shared_ptr<QZAppleReview> shared();

    // A text that does not parse clears that date.
    static void set(const std::string& begin, const std::string& end);
    // Both dates set, the begin before now and the end after now.
    static bool isReviewing();

    const std::optional<Date>& beginDate() const { return m_beginDate; }
    const std::optional<Date>& endDate() const { return m_endDate; }

private:
    std::optional<Date> m_beginDate;
    std::optional<Date> m_endDate;
};
