#pragma once

#include "NSObject.h"
#include "Value.h"

#include <concepts>
#include <optional>
#include <type_traits>
#include <vector>

namespace ObservableValue {

template <typename T> struct IsOptional : std::false_type {
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {
};
template <typename T> struct IsVector : std::false_type {
};
template <typename T> struct IsVector<std::vector<T>> : std::true_type {
};

// The value a property's type shows to observers: enums by raw value, an empty optional as null,
// vectors as arrays, everything else through Value's own constructors.
template <typename T> Value toValue(const T& value)
{
    if constexpr (std::is_same_v<T, Value>)
        return value;
    else if constexpr (std::is_enum_v<T>)
        return Value(static_cast<std::int64_t>(value));
    else if constexpr (IsOptional<T>::value)
        return value ? toValue(*value) : Value();
    else if constexpr (IsVector<T>::value && !std::is_same_v<T, Data> && !std::is_same_v<T, Array>) {
        Array array;
        array.reserve(value.size());
        for (auto& element : value)
            array.push_back(toValue(element));
        return array;
    } else
        return Value(value);
}

} // namespace ObservableValue

// A stored property that key-value observers can watch: the one way a class declares observable state.
// Declared as a member initialised with its owner and name, e.g.
//     ObservableProperty<bool> m_enabled { this, "enabled", true };
// it registers the name, in declaration order and with its declaring class, on the owning object; every
// assignment through set() announces the old and new value, also when they are equal.
template <typename T> class ObservableProperty {
public:
    template <std::derived_from<NSObject> Owner>
    ObservableProperty(Owner* owner, std::string name, T initialValue = T {})
        : m_owner(owner)
        , m_name(std::move(name))
        , m_value(std::move(initialValue))
    {
        owner->registerObservableProperty(typeid(Owner), m_name);
    }
    ObservableProperty(const ObservableProperty&) = delete;
    ObservableProperty& operator=(const ObservableProperty&) = delete;

    const T& get() const { return m_value; }
    operator const T&() const { return m_value; }
    const std::string& name() const { return m_name; }

    void set(T value)
    {
        Value oldValue = ObservableValue::toValue(m_value);
        m_value = std::move(value);
        m_owner->didChangeValueForKey(m_name, oldValue, ObservableValue::toValue(m_value));
    }
    ObservableProperty& operator=(T value)
    {
        set(std::move(value));
        return *this;
    }

private:
    NSObject* m_owner;
    std::string m_name;
    T m_value;
};
