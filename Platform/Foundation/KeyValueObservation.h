#pragma once

#include "NSObject.h"
#include "Value.h"

#include <typeindex>

// The key-value observing state of one object: its declared observable properties (with the class that
// declared each) and its observer registrations. Owned by the observed NSObject, created on first use;
// used on the thread that owns the object.
class KeyValueObservation {
public:
    struct Registration {
        std::string keyPath;
        const NSObject* observerAddress { nullptr };
        std::weak_ptr<NSObject> observer; // empty for the object observing itself
        NSKeyValueObservingOptions options;
        void* context { nullptr };
    };

    void registerProperty(const std::type_info& declaringClass, std::string name);
    std::vector<std::string> propertyNames() const;

    void add(Registration registration);
    bool remove(const NSObject* observer, const std::string& keyPath);
    void deliver(NSObject& object, const std::string& keyPath, const Value& oldValue, const Value& newValue);

private:
    struct Property {
        std::type_index declaringClass;
        std::string name;
    };
    std::vector<Property> m_properties; // construction order: bases first
    std::vector<Registration> m_registrations;
};
