#include "NSObject.h"

#include <fmt/format.h>
#include <typeinfo>

NSObject::~NSObject() = default;

std::string NSObject::description() const
{
    return fmt::format("<{}: {}>", typeid(*this).name(), static_cast<const void*>(this));
}

void NSObject::setAssociatedValue(const void* key, std::any value)
{
    if (!value.has_value()) {
        m_associatedValues.erase(key);
        return;
    }
    m_associatedValues[key] = std::move(value);
}

const std::any* NSObject::associatedValue(const void* key) const
{
    auto it = m_associatedValues.find(key);
    return it == m_associatedValues.end() ? nullptr : &it->second;
}

std::any* NSObject::associatedValue(const void* key)
{
    auto it = m_associatedValues.find(key);
    return it == m_associatedValues.end() ? nullptr : &it->second;
}
