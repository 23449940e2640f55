#pragma once

#include "RawValue.h"

#include <cstdint>

// The languages the user can choose inside the application; the settings store the raw value.
enum class LanguageType : std::uint8_t {
    followSystem = 0,
    zhHans = 1,
    zhHant = 2,
    en = 3,
    ja = 4,
    ko = 5,
    fr = 6,
    es = 7,
    ptPT = 8,
    de = 9,
};

std::uint8_t rawValue(LanguageType type);
// 0 to 9 give the case of that raw value; anything else none.
template <> std::optional<LanguageType> fromRaw<LanguageType>(std::int64_t raw);
