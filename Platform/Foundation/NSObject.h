#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>

// Root of the platform's reference types. Objects live in std::shared_ptr; identity is pointer equality.
// Carries the associated-value store that code may attach to objects it does not own; the values are
// released with the object. Not thread-safe, like the platform's non-atomic associations.
class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();

    // A short text describing the object, as the platform's description does.
    virtual std::string description() const;

    // Stores a value under a private key; an empty std::any removes the association.
    void setAssociatedValue(const void* key, std::any value);
    // The value stored under the key, or nullptr.
    const std::any* associatedValue(const void* key) const;
    std::any* associatedValue(const void* key);

    template <typename T> const T* associated(const void* key) const
    {
        auto* value = associatedValue(key);
        return value ? std::any_cast<T>(value) : nullptr;
    }
    template <typename T> T* associated(const void* key)
    {
        auto* value = associatedValue(key);
        return value ? std::any_cast<T>(value) : nullptr;
    }

private:
    std::map<const void*, std::any> m_associatedValues;
};

using NSObjectRef = std::shared_ptr<NSObject>;

// Makes a new object of type T held by a shared pointer.
template <typename T, typename... Args> std::shared_ptr<T> makeObject(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}
