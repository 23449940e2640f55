#pragma once

#include "RawValue.h"

#include <cstdint>

// The colour of a shortcut recorder's two image buttons: following the application's appearance, black
// icons (light) or white icons (dark).
enum class QZShortcutStyle : std::uint8_t {
    followSystem = 0,
    light = 1,
    dark = 2,
};

std::uint8_t rawValue(QZShortcutStyle style);
// 0, 1 and 2 give their case; anything else none.
template <> std::optional<QZShortcutStyle> fromRaw<QZShortcutStyle>(std::int64_t raw);
