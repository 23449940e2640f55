#pragma once

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

class KeyValueObservation;
class SelectorTable;
class Value;
class NSObject;
using NSObjectRef = std::shared_ptr<NSObject>;
using Dictionary = std::map<std::string, Value>;

// What a key-value observer asks to receive in the change dictionary.
struct NSKeyValueObservingOptions {
    bool newValue { false };
    bool oldValue { false };
};

// Keys of the change dictionary handed to observeValueForKeyPath.
inline constexpr std::string_view NSKeyValueChangeKindKey = "kind";
inline constexpr std::string_view NSKeyValueChangeNewKey = "new";
inline constexpr std::string_view NSKeyValueChangeOldKey = "old";

// Root of the platform's reference types. Objects live in std::shared_ptr; identity is pointer equality.
// Carries the associated-value store that code may attach to objects it does not own; the values are
// released with the object. Also the object runtime's two services: action names (selectors) answered
// through a per-class table, and key-value observing of the properties declared with
// ObservableProperty. Not thread-safe, like the platform's non-atomic associations.
class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject();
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

    // Action names. A class that answers names overrides selectorTable() with its static table.
    virtual const SelectorTable* selectorTable() const;
    bool respondsToSelector(std::string_view selector) const;
    // Runs the member function bound to the name with the argument; false when the object does not answer it.
    bool performSelector(std::string_view selector, const NSObjectRef& argument = nullptr);
    // Adds action names that every object answers (a category on the root class), looked up after the
    // class's own table. The table must outlive the process; add categories before objects use them.
    static void addCategory(const SelectorTable* table);

    // Key-value observing. Observers are held weakly (an object observing itself is held by nothing);
    // registering twice delivers each change twice.
    void addObserver(const NSObjectRef& observer, const std::string& keyPath, NSKeyValueObservingOptions options,
        void* context = nullptr);
    // Removes the most recent matching registration; false when there is none.
    bool removeObserver(const NSObject* observer, const std::string& keyPath);
    // Called on the observer for each change of an observed key path. The base does nothing.
    virtual void observeValueForKeyPath(const std::optional<std::string>& keyPath, NSObject* object,
        const std::optional<Dictionary>& change, void* context);
    // Announces a change of a key path to its observers; observable properties call it on every assignment.
    void didChangeValueForKey(const std::string& keyPath, const Value& oldValue, const Value& newValue);

    // The observable properties declared by the object's class and its bases: the most derived class's
    // first, each class's in declaration order; a name declared twice is listed twice.
    std::vector<std::string> observablePropertyNames() const;
    // Called by ObservableProperty's constructor.
    void registerObservableProperty(const std::type_info& declaringClass, std::string name);

private:
    std::map<const void*, std::any> m_associatedValues;
    std::unique_ptr<KeyValueObservation> m_observation;
};

// Makes a new object of type T held by a shared pointer.
template <typename T, typename... Args> std::shared_ptr<T> makeObject(Args&&... args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}
