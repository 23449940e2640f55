#pragma once

#include "NSObject.h"
#include "NSURL.h"
#include "Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DefaultsDomainStore;

// The user's defaults for one domain, kept as property-list files under Library/Preferences: the application
// domain (<bundle id>.plist, reads falling back to the global domain .GlobalPreferences.plist), a named suite
// (<name>.plist), or an application group's suite in its group container
// (<group>/Library/Preferences/<group>.plist). Objects of one domain share its store; a read sees another
// process's last synchronize. Any thread.
class NSUserDefaults : public NSObject {
public:
    static constexpr const char* kGlobalDomain = "NSGlobalDomain";

    // The main bundle identifier's domain (the process name when the bundle has none); made once.
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // The global domain alone (what `defaults read -g` shows), at the current locations.
    static std::shared_ptr<NSUserDefaults> globalDomainDefaults();
    // nullptr for the main bundle's own identifier, "NSGlobalDomain", and names that are empty or path-like.
    static std::shared_ptr<NSUserDefaults> initWithSuiteName(const std::string& name);
    // Tests: forget the standard instance (the next call reads the locations again).
    static void resetStandardUserDefaults();
    // Tests: treat a suite name as an application group of this process, as the entitlements would.
    static void registerApplicationGroupForTesting(const std::string& group);
    static void unregisterApplicationGroupsForTesting();

    // Use the factories above.
    NSUserDefaults(std::shared_ptr<DefaultsDomainStore> domain, std::shared_ptr<DefaultsDomainStore> fallback);

    std::optional<Value> objectForKey(const std::string& key) const;
    // The same value without a copy: shared with the domain's contents and never changed afterwards; nullptr
    // when absent.
    std::shared_ptr<const Value> sharedObjectForKey(const std::string& key) const;
    // nullopt removes the key; a value that is no property list is refused and logged.
    void setObject(const std::optional<Value>& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    // Typed reads convert only as Value does (a string never reads as a number or a Boolean).
    std::optional<std::string> stringForKey(const std::string& key) const;
    std::optional<Array> arrayForKey(const std::string& key) const;
    std::optional<Dictionary> dictionaryForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;

    void setInteger(int64_t value, const std::string& key);
    void setFloat(float value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setBool(bool value, const std::string& key);
    // A file URL is stored as its path with the home folder abbreviated to "~"; any other URL as data holding
    // its absolute string (the stand-in for the platform's archived form). nullptr removes the key.
    void setURL(const std::shared_ptr<NSURL>& url, const std::string& key);
    // A stored string reads as a file URL of the tilde-expanded path; stored data as the URL it holds.
    std::shared_ptr<NSURL> URLForKey(const std::string& key) const;

    // The keys stored in a domain's own file, without fallbacks: "NSGlobalDomain", the application's or a
    // named domain; nullopt when the domain holds nothing or the name is empty or path-like.
    std::optional<Dictionary> persistentDomainForName(const std::string& name) const;

    // Writes this domain's pending changes and picks up other processes' changes; false when writing failed.
    bool synchronize();
    // Changes one key from its current value in one step with other processes' writes of the domain, and
    // writes it at once (see DefaultsDomainStore::updateObject); false, with nothing changed, on failure.
    bool updateObject(
        const std::string& key, const std::function<std::optional<Value>(const std::optional<Value>&)>& change);
    // Runs the handler on the current thread's run loop whenever this domain's file changes on disk, by
    // this process or another (replaced, moved aside, removed); the observation lasts as long as the
    // returned object. nullptr (logged) when the file cannot be watched.
    std::shared_ptr<NSObject> addFileObserver(std::function<void()> handler) const;
    // Every key visible through this object (the fallback domain's under the own domain's).
    Dictionary dictionaryRepresentation() const;

private:
    std::shared_ptr<DefaultsDomainStore> m_domain;
    std::shared_ptr<DefaultsDomainStore> m_fallback;
};
