/*
 * Converts a style to its number and back; the range check guards an otherwise unchecked cast.
 */
#include "QZShortcutStyle.h"

std::uint8_t rawValue(QZShortcutStyle style) { return static_cast<std::uint8_t>(style); }

template <> std::optional<QZShortcutStyle> fromRaw<QZShortcutStyle>(std::int64_t raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<QZShortcutStyle>(raw);
}
