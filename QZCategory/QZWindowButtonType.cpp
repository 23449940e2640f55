/*
 * Converts button kinds to and from raw numbers.
 */
#include "QZWindowButtonType.h"

std::uint8_t rawValue(QZWindowButtonType type) { return static_cast<std::uint8_t>(type); }

template <> std::optional<QZWindowButtonType> fromRaw<QZWindowButtonType>(std::int64_t raw)
{
    // Tested before the cast, since narrowing 256 to eight bits would give 0, which is close.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<QZWindowButtonType>(raw);
}
