/*
 * Computes how long an animation stays active: 0.5 seconds, autoreversed and repeated 3 times,
 * gives 0.5 * 2 * 3 = 3.
 */
#include "CAAnimation.h"

#include <cmath>
#include <limits>

double CAAnimation::activeDuration(double transactionDuration) const
{
    double single = m_duration > 0 ? m_duration : transactionDuration;
    if (m_autoreverses)
        single *= 2;
    if (std::isinf(m_repeatCount))
        return std::numeric_limits<double>::infinity();
    double repeats = m_repeatCount > 0 ? m_repeatCount : 1;
    return single * repeats;
}
