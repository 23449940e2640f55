#pragma once

#include "RawValue.h"

#include <cstdint>

// The look of a message overlay: following the system (resolved when a panel is styled), dark or light.
enum class QZHudStyle : std::uint8_t {
    followSystem = 0,
    dark = 1,
    light = 2,
};

std::uint8_t rawValue(QZHudStyle style);
// 0, 1 and 2 give their case; anything else none.
template <> std::optional<QZHudStyle> fromRaw<QZHudStyle>(std::int64_t raw);
