#pragma once

#include "RawValue.h"

#include <cstdint>

// The kinds of title-bar button: what a click does in a row, the glyph shown while hovered and the colour.
enum class QZWindowButtonType : std::uint8_t {
    close = 0,
    miniaturize = 1,
    fullScreen = 2,
    exitFullScreen = 3,
};

std::uint8_t rawValue(QZWindowButtonType type);
// 0 to 3 give their case; anything else none.
template <> std::optional<QZWindowButtonType> fromRaw<QZWindowButtonType>(std::int64_t raw);
