/*
 * Converts the permission type to its raw number and back, refusing numbers without a case.
 */
#include "QZPermissionAuthType.h"

std::uint8_t rawValue(QZPermissionAuthType type) { return static_cast<std::uint8_t>(type); }

template <> std::optional<QZPermissionAuthType> fromRaw<QZPermissionAuthType>(std::int64_t raw)
{
    // Tested before the cast, which would narrow 256 to 0 and yield none.
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<QZPermissionAuthType>(raw);
}
