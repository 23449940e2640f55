/*
 * Implements a variant value with lossless-minded conversions, equality, copy-on-write containers
 * and a readable description. Copies share arrays and dictionaries through shared pointers; the
 * mutable accessors separate them first, while find(), comparison and description only read.
 * Conversions return nullopt for a kind or number they do not accept, and equality builds on them
 * to compare numbers of different stored types.
 */
#include "Value.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <fmt/format.h>
#include <limits>
#include <utility>

namespace {

template <typename Int> std::optional<Int> integerFromDouble(double value)
{
    // NaN, infinities and fractions have no integer form: 3.0 goes on, 1.5 stops here.
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    // The bounds are exact powers of two, so the comparisons are exact.
    constexpr double lower = std::is_signed_v<Int> ? -9223372036854775808.0 : 0.0;
    // The upper bound is excluded because it is one past the largest integer: 2^63 does not fit a
    // signed 64-bit value, while -2^63 does. The largest signed value itself would round up to
    // 2^63 as a double, so it cannot serve as the bound.
    constexpr double upper = std::is_signed_v<Int> ? 9223372036854775808.0 : 18446744073709551616.0;
    if (value < lower || value >= upper)
        return std::nullopt;
    // The range check must come first, since converting an out-of-range double to an integer is
    // undefined behaviour.
    return static_cast<Int>(value);
}

// The contents alone in this value: copied first when another value shares them.
template <typename Contents> Contents* unshared(std::shared_ptr<Contents>& contents)
{
    // A count of one means that no other Value holds these contents, so they can be changed in
    // place.
    if (contents.use_count() == 1) {
        // Pairs with the release of the last other owner, so its reads of the contents happen before our writes.
        std::atomic_thread_fence(std::memory_order_acquire);
    } else {
        // Copies one level only. Nested containers remain shared and are separated when their own
        // mutable accessor is called, so a deep change copies just the path leading to it.
        contents = std::make_shared<Contents>(*contents);
    }
    return contents.get();
}

template <typename Contents> bool sameContents(const Contents* a, const Contents* b)
{
    // Same address means equal without visiting the elements, which makes comparing unchanged
    // copies cheap.
    return a == b || (a && b && *a == *b);
}

} // namespace

::Array* Value::array()
{
    // Null when the value is not an array. Calling this overload separates shared contents even if
    // the caller then only reads, so readers should go through a const Value.
    auto* shared = std::get_if<SharedArray>(&m_storage);
    return shared ? unshared(*shared) : nullptr;
}

::Dictionary* Value::dictionary()
{
    auto* shared = std::get_if<SharedDictionary>(&m_storage);
    return shared ? unshared(*shared) : nullptr;
}

std::optional<bool> Value::toBool() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage);
    case Type::Integer: {
        auto v = std::get<std::int64_t>(m_storage);
        // Only 0 and 1 count as booleans; 2 or -5 gives nullopt instead of true.
        if (v == 0 || v == 1)
            return v == 1;
        return std::nullopt;
    }
    case Type::Unsigned: {
        auto v = std::get<std::uint64_t>(m_storage);
        if (v == 0 || v == 1)
            return v == 1;
        return std::nullopt;
    }
    case Type::Real: {
        auto v = std::get<double>(m_storage);
        if (v == 0.0 || v == 1.0)
            return v == 1.0;
        return std::nullopt;
    }
    // Strings are not parsed, so "true" does not become a boolean.
    default:
        return std::nullopt;
    }
}

std::optional<std::int64_t> Value::toInt64() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1 : 0;
    case Type::Integer:
        return std::get<std::int64_t>(m_storage);
    case Type::Unsigned: {
        auto v = std::get<std::uint64_t>(m_storage);
        // The limit is cast to unsigned so that both sides compare as unsigned; larger values
        // would not fit the signed result.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    case Type::Real:
        return integerFromDouble<std::int64_t>(std::get<double>(m_storage));
    default:
        return std::nullopt;
    }
}

std::optional<std::uint64_t> Value::toUInt64() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1u : 0u;
    case Type::Integer: {
        auto v = std::get<std::int64_t>(m_storage);
        // Without this check -5 would wrap to a huge positive number.
        if (v < 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(v);
    }
    case Type::Unsigned:
        return std::get<std::uint64_t>(m_storage);
    case Type::Real:
        return integerFromDouble<std::uint64_t>(std::get<double>(m_storage));
    default:
        return std::nullopt;
    }
}

std::optional<double> Value::toDouble() const
{
    switch (type()) {
    case Type::Bool:
        return std::get<bool>(m_storage) ? 1.0 : 0.0;
    case Type::Integer:
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.0.
        return static_cast<double>(std::get<std::int64_t>(m_storage));
    case Type::Unsigned:
        return static_cast<double>(std::get<std::uint64_t>(m_storage));
    case Type::Real:
        return std::get<double>(m_storage);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> Value::toString() const
{
    // Only a stored string qualifies; numbers are not formatted here, which is what description()
    // does.
    if (auto* s = string())
        return *s;
    return std::nullopt;
}

NSObjectRef Value::object() const
{
    if (auto* o = std::get_if<NSObjectRef>(&m_storage))
        return *o;
    return nullptr;
}

// Null both for a missing key and for a value that is not a dictionary. The result points into the
// dictionary's storage, so it must not be kept across changes to it.
const Value* Value::find(const std::string& key) const
{
    const auto* dict = dictionary();
    if (!dict)
        return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

bool Value::operator==(const Value& other) const
{
    if (isNumber() && other.isNumber()) {
        // With a real on either side both are compared as doubles, so 2 equals 2.0.
        if (type() == Type::Real || other.type() == Type::Real)
            return *toDouble() == *other.toDouble();
        if (type() == other.type())
            return m_storage == other.m_storage;
        // One side is signed and the other unsigned here. A match has to fit the signed range, so
        // an unsigned value above it converts to nullopt and is unequal.
        auto a = toInt64();
        auto b = other.toInt64();
        return a && b && *a == *b;
    }
    if (isData() && other.isData())
        return sameContents(data(), other.data());
    // Compares the elements; comparing the storage directly would compare the shared pointers and
    // call two equal but separate arrays different.
    if (isArray() && other.isArray())
        return sameContents(std::as_const(*this).array(), std::as_const(other).array());
    if (isDictionary() && other.isDictionary())
        return sameContents(std::as_const(*this).dictionary(), std::as_const(other).dictionary());
    // Different kinds are unequal here, which keeps true apart from 1, and objects compare by
    // pointer.
    return m_storage == other.m_storage;
}

std::string formatDouble(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Whole numbers keep a ".0" so that a real reads differently from an integer: 3.0 gives "3.0".
    // From 1e16 on the shortest form is used, so 1e30 gives "1e+30" and not a long row of digits.
    if (std::trunc(value) == value && std::fabs(value) < 1e16)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

std::string Value::description() const
{
    switch (type()) {
    case Type::Null:
        return "nil";
    case Type::Bool:
        return std::get<bool>(m_storage) ? "true" : "false";
    case Type::Integer:
        return std::to_string(std::get<std::int64_t>(m_storage));
    case Type::Unsigned:
        return std::to_string(std::get<std::uint64_t>(m_storage));
    case Type::Real:
        return formatDouble(std::get<double>(m_storage));
    case Type::String:
        return std::get<std::string>(m_storage);
    case Type::Data:
        return fmt::format("{} bytes", data()->size());
    case Type::Date: {
        double unix = std::get<::Date>(m_storage).timeIntervalSince1970();
        // Rounds down so that times before 1970 fall in the right second: -0.5 becomes -1, or
        // 23:59:59 on 31 December 1969, where a plain cast would give midnight.
        std::time_t seconds = static_cast<std::time_t>(std::floor(unix));
        std::tm tm {};
        // Fills the local tm, unlike gmtime(), whose shared static result could be overwritten by
        // another thread.
        gmtime_r(&seconds, &tm);
        char buffer[64];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &tm);
        return buffer;
    }
    case Type::Array: {
        std::string out = "[";
        bool first = true;
        for (auto& element : *std::get<SharedArray>(m_storage)) {
            out += first ? "" : ", ";
            // Strings are quoted inside containers but not on their own, so the string "1" and the
            // number 1 look different in a list.
            out += element.isString() ? fmt::format("\"{}\"", *element.string()) : element.description();
            first = false;
        }
        return out + "]";
    }
    case Type::Dictionary: {
        auto& dict = *std::get<SharedDictionary>(m_storage);
        // Tells an empty dictionary from an empty array, which prints as "[]".
        if (dict.empty())
            return "[:]";
        std::string out = "[";
        bool first = true;
        for (auto& [key, element] : dict) {
            out += first ? "" : ", ";
            out += fmt::format("\"{}\": ", key);
            out += element.isString() ? fmt::format("\"{}\"", *element.string()) : element.description();
            first = false;
        }
        return out + "]";
    }
    case Type::Object:
        return std::get<NSObjectRef>(m_storage)->description();
    }
    return {};
}
