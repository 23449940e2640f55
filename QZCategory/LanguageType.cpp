/*
 * Converts languages to and from their raw numbers, rejecting numbers outside the enum.
 */
#include "LanguageType.h"

std::uint8_t rawValue(LanguageType type) { return static_cast<std::uint8_t>(type); }

template <> std::optional<LanguageType> fromRaw<LanguageType>(std::int64_t raw)
{
    // The check must come before the cast, which keeps only the low eight bits: 259 would turn
    // into 3, en.
    if (raw < 0 || raw > 9)
        return std::nullopt;
    return static_cast<LanguageType>(raw);
}
