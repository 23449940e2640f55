/*
 * Converts styles to and from raw numbers; numbers outside 0 to 2 give none.
 */
#include "QZHudStyle.h"

std::uint8_t rawValue(QZHudStyle style) { return static_cast<std::uint8_t>(style); }

template <> std::optional<QZHudStyle> fromRaw<QZHudStyle>(std::int64_t raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<QZHudStyle>(raw);
}
