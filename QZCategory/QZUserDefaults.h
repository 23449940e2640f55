#pragma once

#include "NSUserDefaults.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

// The one access point for persistent preferences: the same typed accessors on the standard user defaults, on
// the current group suite (the product's application group, shared with the extension) and on any suite
// registered by name. Every write is followed by a synchronize of the suite written. Process-wide instance:
// shared(). It takes no lock: the suites are set up at start-up, before the accessors are used.
//
// Naming: each accessor is the platform's base name followed by the label of its key, so the three families
// differ in name, not in overloads:
//   standard  setObjectForKey(value, key)        objectForKey(key)        ... setObjectsWithKeys(dict)
//   group     setObjectForGroupKey(value, key)   objectForGroupKey(key)   ... setObjectsWithGroupKeys(dict)
//   named     setObjectForGroup(name, key, value) objectForGroup(name, key) ... setObjectsWithKeysForGroup(name, dict)
// Standard and group writers take the value first; the named family takes the suite name first, then the key,
// then the value. Readers of a missing suite or key give the neutral value (nullopt, 0, 0.0, false).
class QZUserDefaults {
public:
    static QZUserDefaults& shared();

    QZUserDefaults() = default;

    std::shared_ptr<NSUserDefaults> userDefaults() const { return NSUserDefaults::standardUserDefaults(); }

    // Standard family.
    void setObjectForKey(const std::optional<Value>& value, const std::string& key);
    std::optional<Value> objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Array> arrayForKey(const std::string& key) const;
    std::optional<Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    void setIntegerForKey(int64_t value, const std::string& key);
    int64_t integerForKey(const std::string& key) const;
    void setFloatForKey(float value, const std::string& key);
    float floatForKey(const std::string& key) const;
    void setDoubleForKey(double value, const std::string& key);
    double doubleForKey(const std::string& key) const;
    void setBoolForKey(bool value, const std::string& key);
    bool boolForKey(const std::string& key) const;
    void setURLForKey(const std::shared_ptr<NSURL>& url, const std::string& key);
    std::shared_ptr<NSURL> urlForKey(const std::string& key) const;
    void setObjectsWithKeys(const Dictionary& values);

    // The current group suite; nullptr until setGroupName succeeds.
    std::shared_ptr<NSUserDefaults> groupDefaults() const { return m_groupDefaults; }

    // Makes a new suite of that name the current group suite (and registers it); an empty name changes nothing.
    void setGroupName(const std::string& name);

    // Group family.
    void setObjectForGroupKey(const std::optional<Value>& value, const std::string& key);
    std::optional<Value> objectForGroupKey(const std::string& key) const;
    // The stored value without a copy (see NSUserDefaults::sharedObjectForKey); nullptr when absent.
    std::shared_ptr<const Value> sharedObjectForGroupKey(const std::string& key) const;
    void removeObjectForGroupKey(const std::string& key);
    std::optional<std::string> stringForGroupKey(const std::string& key) const;
    std::optional<Array> arrayForGroupKey(const std::string& key) const;
    std::optional<Dictionary> dictionaryForGroupKey(const std::string& key) const;
    std::optional<Data> dataForGroupKey(const std::string& key) const;
    void setIntegerForGroupKey(int64_t value, const std::string& key);
    int64_t integerForGroupKey(const std::string& key) const;
    void setFloatForGroupKey(float value, const std::string& key);
    float floatForGroupKey(const std::string& key) const;
    void setDoubleForGroupKey(double value, const std::string& key);
    double doubleForGroupKey(const std::string& key) const;
    void setBoolForGroupKey(bool value, const std::string& key);
    bool boolForGroupKey(const std::string& key) const;
    void setURLForGroupKey(const std::shared_ptr<NSURL>& url, const std::string& key);
    std::shared_ptr<NSURL> urlForGroupKey(const std::string& key) const;
    void setObjectsWithGroupKeys(const Dictionary& values);

    // Registers a suite by name (returning the one already registered); nullptr for an empty or refused name.
    std::shared_ptr<NSUserDefaults> addGroupWithName(const std::string& name);
    // Unregisters a suite; when it is the current group suite, there is no current suite any more.
    void removeGroupWithName(const std::string& name);
    // The registered suite, or nullptr; creates nothing.
    std::shared_ptr<NSUserDefaults> groupDefaultsWithName(const std::string& name) const;

    // Named family.
    void setObjectForGroup(const std::string& name, const std::string& key, const std::optional<Value>& value);
    std::optional<Value> objectForGroup(const std::string& name, const std::string& key) const;
    void removeObjectForGroup(const std::string& name, const std::string& key);
    std::optional<std::string> stringForGroup(const std::string& name, const std::string& key) const;
    std::optional<Array> arrayForGroup(const std::string& name, const std::string& key) const;
    std::optional<Dictionary> dictionaryForGroup(const std::string& name, const std::string& key) const;
    std::optional<Data> dataForGroup(const std::string& name, const std::string& key) const;
    void setIntegerForGroup(const std::string& name, const std::string& key, int64_t value);
    int64_t integerForGroup(const std::string& name, const std::string& key) const;
    void setFloatForGroup(const std::string& name, const std::string& key, float value);
    float floatForGroup(const std::string& name, const std::string& key) const;
    void setDoubleForGroup(const std::string& name, const std::string& key, double value);
    double doubleForGroup(const std::string& name, const std::string& key) const;
    void setBoolForGroup(const std::string& name, const std::string& key, bool value);
    bool boolForGroup(const std::string& name, const std::string& key) const;
    void setURLForGroup(const std::string& name, const std::string& key, const std::shared_ptr<NSURL>& url);
    std::shared_ptr<NSURL> urlForGroup(const std::string& name, const std::string& key) const;
    void setObjectsWithKeysForGroup(const std::string& name, const Dictionary& values);

private:
    std::shared_ptr<NSUserDefaults> m_groupDefaults;
    std::map<std::string, std::shared_ptr<NSUserDefaults>> m_groupDefaultsDict;
};
