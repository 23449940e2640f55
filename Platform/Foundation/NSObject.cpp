/*
 * Implements the services every object inherits: values attached under a key, action names looked
 * up at run time, and change notices for key paths. A name is sought in the object's own table and
 * then in a process-wide category list, which has its own mutex, while the per-object state has no
 * lock. Key-value observing is forwarded to a helper that is created on first registration; until
 * then the member stays null and announcing a change does nothing.
 */
#include "NSObject.h"

#include "KeyValueObservation.h"
#include "Selector.h"

#include <algorithm>
#include <fmt/format.h>
#include <mutex>
#include <typeinfo>

NSObject::NSObject() = default;
// Defined here because destroying the unique_ptr member needs the complete KeyValueObservation
// type.
NSObject::~NSObject() = default;

std::string NSObject::description() const
{
    // typeid of the dereferenced object gives its dynamic class, so a subclass shows its own name,
    // in the compiler's spelling.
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
    // Map nodes do not move, so the returned pointer stays usable until this key is removed or the
    // object goes.
    auto it = m_associatedValues.find(key);
    return it == m_associatedValues.end() ? nullptr : &it->second;
}

std::any* NSObject::associatedValue(const void* key)
{
    auto it = m_associatedValues.find(key);
    return it == m_associatedValues.end() ? nullptr : &it->second;
}

const SelectorTable* NSObject::selectorTable() const { return nullptr; }

namespace {

std::mutex s_categoriesMutex;
std::vector<const SelectorTable*> s_categories;

const SelectorTable::Method* findMethod(const SelectorTable* table, std::string_view selector)
{
    // The class's own table wins over a category with the same name; among categories the one
    // added first wins.
    if (auto* method = table ? table->find(selector) : nullptr)
        return method;
    std::lock_guard lock(s_categoriesMutex);
    for (auto* category : s_categories) {
        if (auto* method = category->find(selector))
            return method;
    }
    return nullptr;
}

} // namespace

void NSObject::addCategory(const SelectorTable* table)
{
    std::lock_guard lock(s_categoriesMutex);
    if (table && std::find(s_categories.begin(), s_categories.end(), table) == s_categories.end())
        s_categories.push_back(table);
}

bool NSObject::respondsToSelector(std::string_view selector) const { return findMethod(selectorTable(), selector); }

bool NSObject::performSelector(std::string_view selector, const NSObjectRef& argument)
{
    // The category lock is released again before the call below, so the action may itself perform
    // selectors or add categories.
    auto* method = findMethod(selectorTable(), selector);
    if (!method)
        return false;
    (*method)(*this, argument);
    return true;
}

void NSObject::addObserver(
    const NSObjectRef& observer, const std::string& keyPath, NSKeyValueObservingOptions options, void* context)
{
    if (!observer)
        return;
    if (!m_observation)
        m_observation = std::make_unique<KeyValueObservation>();
    KeyValueObservation::Registration registration { keyPath, observer.get(), {}, options, context };
    // Self-observation leaves the weak reference empty, and only the raw address identifies the
    // observer.
    if (observer.get() != this)
        registration.observer = observer;
    m_observation->add(std::move(registration));
}

bool NSObject::removeObserver(const NSObject* observer, const std::string& keyPath)
{
    return m_observation && m_observation->remove(observer, keyPath);
}

void NSObject::observeValueForKeyPath(
    const std::optional<std::string>&, NSObject*, const std::optional<Dictionary>&, void*)
{
}

void NSObject::didChangeValueForKey(const std::string& keyPath, const Value& oldValue, const Value& newValue)
{
    if (m_observation)
        m_observation->deliver(*this, keyPath, oldValue, newValue);
}

std::vector<std::string> NSObject::observablePropertyNames() const
{
    return m_observation ? m_observation->propertyNames() : std::vector<std::string> {};
}

void NSObject::registerObservableProperty(const std::type_info& declaringClass, std::string name)
{
    if (!m_observation)
        m_observation = std::make_unique<KeyValueObservation>();
    m_observation->registerProperty(declaringClass, std::move(name));
}
