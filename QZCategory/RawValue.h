#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Enumerations with raw values: `rawValue(e)` is overloaded per enumeration, and `fromRaw<E>(raw)` is
// specialised per enumeration; it gives none for a raw value that names no case. Integer raw values are
// taken as 64-bit so that a stored number out of the enumeration's range never wraps onto a case.
template <typename E> std::optional<E> fromRaw(std::int64_t raw);
template <typename E> std::optional<E> fromRaw(const std::string& raw);
