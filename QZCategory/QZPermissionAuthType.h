#pragma once

#include "RawValue.h"

#include <cstdint>

// The privacy permissions the library can test and ask for.
enum class QZPermissionAuthType : std::uint8_t {
    none = 0,
    accessibility = 1,
    fullDiskAccess = 2,
    screenCapture = 3,
};

std::uint8_t rawValue(QZPermissionAuthType type);
// 0 to 3 give the case of that raw value; anything else none.
template <> std::optional<QZPermissionAuthType> fromRaw<QZPermissionAuthType>(std::int64_t raw);
