#pragma once

#include "NSObject.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class Value;
using Data = std::vector<std::uint8_t>;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;

// A point in time: seconds since 2001-01-01 00:00:00 UTC, the platform's reference date.
struct Date {
    double timeIntervalSinceReferenceDate { 0 };

    static constexpr double kIntervalBetween1970AndReferenceDate = 978307200.0;
    static Date fromUnixTime(double secondsSince1970)
    {
        return { secondsSince1970 - kIntervalBetween1970AndReferenceDate };
    }
    double timeIntervalSince1970() const
    {
        return timeIntervalSinceReferenceDate + kIntervalBetween1970AndReferenceDate;
    }
    auto operator<=>(const Date&) const = default;
};

// The one property-list value type: null, Boolean, signed and unsigned integers, double, string, data,
// date, array, string-keyed dictionary, and an object reference (for notification objects).
//
// The conversions (toBool, toInt64, toUInt64, toDouble, toString) follow Foundation's bridging and are the
// only place where a value of one kind reads as another:
//   - a string never reads as a number or a Boolean, and nothing but a string reads as a string;
//   - a Boolean reads as 0 or 1 where a number is asked;
//   - a number reads as a Boolean only when it is exactly 0 or 1;
//   - an integer read fails when the value is out of range, or is a double with a fractional part.
//
// Copies share their contents: a copy of an array, a dictionary or data is a reference, and an array or a
// dictionary is copied (one level, its elements again shared) only when a value that shares it is changed
// through the non-const accessors. A pointer from those accessors is good until the value is copied or
// assigned; change nothing through it after that.
class Value {
public:
    enum class Type { Null, Bool, Integer, Unsigned, Real, String, Data, Date, Array, Dictionary, Object };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(bool value)
        : m_storage(value)
    {
    }
    template <std::signed_integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) Value(T value)
        : m_storage(static_cast<std::int64_t>(value))
    {
    }
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) Value(T value)
        : m_storage(static_cast<std::uint64_t>(value))
    {
    }
    Value(double value)
        : m_storage(value)
    {
    }
    Value(float value)
        : m_storage(static_cast<double>(value))
    {
    }
    Value(const char* value)
        : m_storage(std::in_place_type<std::string>, value)
    {
    }
    Value(std::string value)
        : m_storage(std::move(value))
    {
    }
    Value(std::string_view value)
        : m_storage(std::in_place_type<std::string>, value)
    {
    }
    Value(::Data value)
        : m_storage(std::make_shared<const ::Data>(std::move(value)))
    {
    }
    // Shares the bytes instead of copying them; nullptr reads as empty data.
    Value(std::shared_ptr<const ::Data> value)
        : m_storage(value ? std::move(value) : std::make_shared<const ::Data>())
    {
    }
    Value(::Date value)
        : m_storage(value)
    {
    }
    Value(::Array value)
        : m_storage(std::make_shared<::Array>(std::move(value)))
    {
    }
    Value(::Dictionary value)
        : m_storage(std::make_shared<::Dictionary>(std::move(value)))
    {
    }
    Value(NSObjectRef value)
    {
        if (value)
            m_storage = std::move(value);
    }

    Type type() const { return static_cast<Type>(m_storage.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    // Integer, unsigned or real (a Boolean is not a number here, though it reads as one).
    bool isNumber() const { return type() == Type::Integer || type() == Type::Unsigned || type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isObject() const { return type() == Type::Object; }

    // Bridging conversions (see the class comment); std::nullopt when the value does not convert.
    std::optional<bool> toBool() const;
    std::optional<std::int64_t> toInt64() const;
    std::optional<std::uint64_t> toUInt64() const;
    std::optional<double> toDouble() const;
    std::optional<std::string> toString() const;

    // Direct access to a value of exactly that kind, or nullptr.
    const std::string* string() const { return std::get_if<std::string>(&m_storage); }
    const ::Data* data() const
    {
        auto* shared = std::get_if<SharedData>(&m_storage);
        return shared ? shared->get() : nullptr;
    }
    // The bytes of a data value without a copy (they never change), or nullptr.
    std::shared_ptr<const ::Data> sharedData() const
    {
        auto* shared = std::get_if<SharedData>(&m_storage);
        return shared ? *shared : nullptr;
    }
    const ::Date* date() const { return std::get_if<::Date>(&m_storage); }
    const ::Array* array() const
    {
        auto* shared = std::get_if<SharedArray>(&m_storage);
        return shared ? shared->get() : nullptr;
    }
    // The array or dictionary to change in place; its contents are copied first when another value shares them.
    ::Array* array();
    const ::Dictionary* dictionary() const
    {
        auto* shared = std::get_if<SharedDictionary>(&m_storage);
        return shared ? shared->get() : nullptr;
    }
    ::Dictionary* dictionary();
    NSObjectRef object() const;

    // Dictionary lookup: the entry under the key, or nullptr when this is no dictionary or has no such key.
    const Value* find(const std::string& key) const;

    // Values of the same kind compare by content (shared contents are equal at once); integers, unsigned
    // integers and reals compare by numeric value; objects by identity. A Boolean equals only a Boolean.
    bool operator==(const Value& other) const;

    // The platform's textual description: strings as they are, numbers in decimal, Booleans as
    // true/false, null as "nil", data as "<N bytes>", dates as "yyyy-MM-dd HH:mm:ss +0000".
    std::string description() const;

private:
    // Data is immutable once stored, so copies of a value share its bytes; arrays and dictionaries are shared
    // until one of the values that share them is changed.
    using SharedData = std::shared_ptr<const ::Data>;
    using SharedArray = std::shared_ptr<::Array>;
    using SharedDictionary = std::shared_ptr<::Dictionary>;
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, SharedData, ::Date,
        SharedArray, SharedDictionary, NSObjectRef>
        m_storage;
};

std::string formatDouble(double value);

// Lets test frameworks print values readably.
inline void PrintTo(const Value& value, std::ostream* out) { *out << value.description(); }
