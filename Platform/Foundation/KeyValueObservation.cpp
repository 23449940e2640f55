/*
 * Keeps one object's property list and observer registrations, and passes changes on to matching
 * observers. Registrations are appended in order, removed newest first, and delivered oldest first
 * from a copy.
 */
#include "KeyValueObservation.h"

#include <algorithm>

void KeyValueObservation::registerProperty(const std::type_info& declaringClass, std::string name)
{
    m_properties.push_back({ std::type_index(declaringClass), std::move(name) });
}

// If a base class registered a and b and a derived class then c, the result is c, a, b.
std::vector<std::string> KeyValueObservation::propertyNames() const
{
    // Members are constructed base first, so classes appear in base-to-derived order; list the groups
    // the other way round and keep each group's declaration order.
    std::vector<std::type_index> classes;
    for (auto& property : m_properties) {
        if (std::find(classes.begin(), classes.end(), property.declaringClass) == classes.end())
            classes.push_back(property.declaringClass);
    }
    std::vector<std::string> names;
    names.reserve(m_properties.size());
    for (auto cls = classes.rbegin(); cls != classes.rend(); ++cls) {
        for (auto& property : m_properties) {
            if (property.declaringClass == *cls)
                names.push_back(property.name);
        }
    }
    return names;
}

void KeyValueObservation::add(Registration registration) { m_registrations.push_back(std::move(registration)); }

// Searches from the end, so when the same observer registered twice for a key path, one call
// undoes the latest registration. Returns false when nothing matches.
bool KeyValueObservation::remove(const NSObject* observer, const std::string& keyPath)
{
    for (auto it = m_registrations.rbegin(); it != m_registrations.rend(); ++it) {
        if (it->observerAddress == observer && it->keyPath == keyPath) {
            // A reverse iterator's base() points one element past the one it refers to, hence the
            // step forward before converting.
            m_registrations.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

void KeyValueObservation::deliver(
    NSObject& object, const std::string& keyPath, const Value& oldValue, const Value& newValue)
{
    // Observers may add or remove registrations while being told; deliver to the ones present now.
    std::vector<Registration> matching;
    // Drops registrations whose observer is gone. An object observing itself has an empty weak
    // pointer, which also reports expired, so it is recognised by address and kept.
    std::erase_if(m_registrations, [&object](const Registration& registration) {
        return registration.observerAddress != &object && registration.observer.expired();
    });
    for (auto& registration : m_registrations) {
        if (registration.keyPath == keyPath)
            matching.push_back(registration);
    }
    // Works on the copy, so a registration removed by an earlier observer in this loop is still
    // told, and one added during it is not.
    for (auto& registration : matching) {
        // Holds the observer alive for the length of its callback, even if the callback releases
        // the last other reference.
        std::shared_ptr<NSObject> strongObserver;
        NSObject* observer = nullptr;
        if (registration.observerAddress == &object)
            observer = &object;
        else if ((strongObserver = registration.observer.lock()))
            observer = strongObserver.get();
        if (!observer)
            continue;
        Dictionary change { { std::string(NSKeyValueChangeKindKey), Value(1) } };
        if (registration.options.newValue)
            change[std::string(NSKeyValueChangeNewKey)] = newValue;
        if (registration.options.oldValue)
            change[std::string(NSKeyValueChangeOldKey)] = oldValue;
        observer->observeValueForKeyPath(keyPath, &object, change, registration.context);
    }
}
