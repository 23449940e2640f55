/*
 * Reads and writes preferences through stores that each stand for one property-list file. A lookup
 * asks the domain's own store first and then the fallback store, if there is one; changes go to
 * the domain's store only. The standard instance pairs the application's file with the global one
 * and is shared behind a mutex, while suites and the global domain have no fallback. Typed getters
 * convert what the two lookup methods find, and typed setters pass through setObject, which
 * refuses what cannot be stored.
 */
#include "NSUserDefaults.h"

#include "DefaultsDomainStore.h"
#include "DefaultsFileObserver.h"
#include "GroupContainer.h"
#include "NSBundle.h"
#include "NSProcessInfo.h"
#include "NSString.h"
#include "PlatformPaths.h"
#include "PropertyList.h"
#include "SystemLog.h"

#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Guards both the standard instance and the set of test groups. It is not recursive, so a function
// holding it must not call another that locks it, such as isApplicationGroup.
std::mutex& stateMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a plain reference to shared state; callers hold stateMutex() while they use it.
std::shared_ptr<NSUserDefaults>& standardInstance()
{
    static std::shared_ptr<NSUserDefaults> instance;
    return instance;
}

std::set<std::string>& testApplicationGroups()
{
    static std::set<std::string> groups;
    return groups;
}

// Names the application's preferences file. A program without a bundle identifier is filed under
// its process name instead.
std::string applicationDomain()
{
    if (auto identifier = NSBundle::mainBundle()->bundleIdentifier(); identifier && !identifier->empty())
        return *identifier;
    return NSProcessInfo::processInfo()->processName();
}

// Signed entitlements do not exist here; a bundle lists its application groups in Entitlements.plist next to
// its Info.plist instead.
bool isApplicationGroupOfMainBundle(const std::string& name)
{
    auto bundle = NSBundle::mainBundle();
    // The first of the two files that opens decides. If it does not decode, or has no array of
    // groups, the answer is false and the second place is not tried.
    for (auto* place : { "/Contents/Entitlements.plist", "/Entitlements.plist" }) {
        std::ifstream in(bundle->bundlePath() + place, std::ios::binary);
        if (!in)
            continue;
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto entitlements = PropertyList::decode(bytes);
        auto* groups = entitlements ? entitlements->find("com.apple.security.application-groups") : nullptr;
        if (!groups || !groups->array())
            return false;
        for (auto& group : *groups->array()) {
            if (group.string() && *group.string() == name)
                return true;
        }
        return false;
    }
    return false;
}

bool isApplicationGroup(const std::string& name)
{
    {
        // The inner scope frees the mutex before the bundle's file is read, so other threads do
        // not wait on that disk access.
        std::lock_guard lock(stateMutex());
        if (testApplicationGroups().count(name))
            return true;
    }
    return isApplicationGroupOfMainBundle(name);
}

// Names become file names under the preferences directory, so whatever could lead elsewhere is
// refused: a "/", a "..", or a NUL, which would cut the path short in C calls. "com.example.app"
// passes, while "a..b" does not.
bool isPathLike(const std::string& name)
{
    return name == "." || name.find('/') != std::string::npos || name.find("..") != std::string::npos
        || name.find('\0') != std::string::npos;
}

} // namespace

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults()
{
    std::lock_guard lock(stateMutex());
    auto& instance = standardInstance();
    // Checked and created under the lock, so threads asking at the same time get the same
    // instance. The application's domain name is read only at this moment; a later change of it
    // shows after a reset.
    if (!instance) {
        auto preferences = PlatformPaths::preferencesDirectory();
        instance = makeObject<NSUserDefaults>(
            DefaultsDomainStore::storeForPath(preferences + "/" + applicationDomain() + ".plist"),
            DefaultsDomainStore::storeForPath(preferences + "/.GlobalPreferences.plist"));
    }
    return instance;
}

// Makes a new object on each call. The global file is its own domain here, so writes reach the
// file that the standard defaults only read as their fallback.
std::shared_ptr<NSUserDefaults> NSUserDefaults::globalDomainDefaults()
{
    return makeObject<NSUserDefaults>(
        DefaultsDomainStore::storeForPath(PlatformPaths::preferencesDirectory() + "/.GlobalPreferences.plist"),
        nullptr);
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::initWithSuiteName(const std::string& name)
{
    if (name.empty() || isPathLike(name)) {
        NSLog(fmt::format("[User Defaults] Refusing the suite name \"{}\": it is empty or names a path", name));
        return nullptr;
    }
    // Both names have their own entry points: globalDomainDefaults() for the global domain and
    // standardUserDefaults() for the application's.
    if (name == kGlobalDomain || name == applicationDomain()) {
        NSLog(fmt::format("[User Defaults] Using \"{}\" as an NSUserDefaults suite name does not make sense and "
                          "will not work.",
            name));
        return nullptr;
    }
    std::string path;
    if (isApplicationGroup(name)) {
        auto container = containerPathForApplicationGroup(name);
        // Without a container there is no suite; falling back to the ordinary preferences
        // directory would put the group's values where its other members do not look.
        if (!container)
            return nullptr;
        path = *container + "/Library/Preferences/" + name + ".plist";
    } else {
        path = PlatformPaths::preferencesDirectory() + "/" + name + ".plist";
    }
    return makeObject<NSUserDefaults>(DefaultsDomainStore::storeForPath(path), nullptr);
}

void NSUserDefaults::resetStandardUserDefaults()
{
    // Locals are destroyed in reverse order, so this must be declared before the lock for the old
    // instance to be let go after unlocking. Callers that still hold the old instance keep it
    // alive.
    std::shared_ptr<NSUserDefaults> released;
    std::lock_guard lock(stateMutex());
    released = std::move(standardInstance()); // released after the lock, writing pending changes
}

void NSUserDefaults::registerApplicationGroupForTesting(const std::string& group)
{
    std::lock_guard lock(stateMutex());
    testApplicationGroups().insert(group);
}

void NSUserDefaults::unregisterApplicationGroupsForTesting()
{
    std::lock_guard lock(stateMutex());
    testApplicationGroups().clear();
}

NSUserDefaults::NSUserDefaults(
    std::shared_ptr<DefaultsDomainStore> domain, std::shared_ptr<DefaultsDomainStore> fallback)
    : m_domain(std::move(domain))
    , m_fallback(std::move(fallback))
{
}

std::optional<Value> NSUserDefaults::objectForKey(const std::string& key) const
{
    // A key in the domain hides the same key in the fallback even if its value does not suit the
    // caller: integerForKey gives 0 for an unconvertible value here without asking the fallback.
    if (auto value = m_domain->objectForKey(key))
        return value;
    return m_fallback ? m_fallback->objectForKey(key) : std::nullopt;
}

// Searches in the same order as objectForKey but returns a pointer to a const value, which lets
// the array and dictionary getters look at the type before copying anything.
std::shared_ptr<const Value> NSUserDefaults::sharedObjectForKey(const std::string& key) const
{
    if (auto value = m_domain->sharedObjectForKey(key))
        return value;
    return m_fallback ? m_fallback->sharedObjectForKey(key) : nullptr;
}

void NSUserDefaults::setObject(const std::optional<Value>& value, const std::string& key)
{
    // This test must come before the next one, which would also catch the value but report it as
    // no property list at all. In both cases the key keeps what it held before.
    if (value && PropertyList::isPropertyList(*value) && !PropertyList::isEncodable(*value)) {
        NSLog(fmt::format("[User Defaults] The value for key {} holds a text with an embedded NUL, which cannot be "
                          "stored; not stored, the other keys are unaffected",
            key));
        return;
    }
    if (value && !PropertyList::isEncodable(*value)) {
        NSLog(fmt::format("[User Defaults] Attempt to set a non-property-list object {} as an "
                          "NSUserDefaults/CFPreferences value for key {}",
            value->description(), key));
        return;
    }
    // An absent value passes both tests and removes the key, just as removeObjectForKey does.
    m_domain->setObject(key, value);
}

void NSUserDefaults::removeObjectForKey(const std::string& key) { m_domain->setObject(key, std::nullopt); }

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value ? value->toString() : std::nullopt;
}

std::optional<Array> NSUserDefaults::arrayForKey(const std::string& key) const
{
    // One level is copied; the elements share their contents with the stored value.
    auto value = sharedObjectForKey(key);
    if (!value || !value->array())
        return std::nullopt;
    return *value->array();
}

std::optional<Dictionary> NSUserDefaults::dictionaryForKey(const std::string& key) const
{
    // One level is copied; the elements share their contents with the stored value.
    auto value = sharedObjectForKey(key);
    if (!value || !value->dictionary())
        return std::nullopt;
    return *value->dictionary();
}

std::optional<Data> NSUserDefaults::dataForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value || !value->data())
        return std::nullopt;
    return std::move(*value->data());
}

// 0 means a missing key as well as a value that does not convert; objectForKey tells the two
// apart. The double and bool getters follow the same rule with 0.0 and false.
int64_t NSUserDefaults::integerForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value ? value->toInt64().value_or(0) : 0;
}

float NSUserDefaults::floatForKey(const std::string& key) const { return static_cast<float>(doubleForKey(key)); }

double NSUserDefaults::doubleForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value ? value->toDouble().value_or(0.0) : 0.0;
}

bool NSUserDefaults::boolForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    return value ? value->toBool().value_or(false) : false;
}

void NSUserDefaults::setInteger(int64_t value, const std::string& key) { setObject(Value(value), key); }

void NSUserDefaults::setFloat(float value, const std::string& key) { setObject(Value(value), key); }

void NSUserDefaults::setDouble(double value, const std::string& key) { setObject(Value(value), key); }

void NSUserDefaults::setBool(bool value, const std::string& key) { setObject(Value(value), key); }

// The stored type tells URLForKey how to read the value back: a string is a file path, data is the
// text of any other URL. Change the two methods together. For a file URL only the path is kept,
// with the home directory shortened to "~", so a query or fragment is not stored.
void NSUserDefaults::setURL(const std::shared_ptr<NSURL>& url, const std::string& key)
{
    if (!url) {
        removeObjectForKey(key);
        return;
    }
    if (url->isFileURL()) {
        setObject(Value(NSString::abbreviatingWithTildeInPath(url->path())), key);
        return;
    }
    auto& text = url->absoluteString();
    setObject(Value(Data(text.begin(), text.end())), key);
}

std::shared_ptr<NSURL> NSUserDefaults::URLForKey(const std::string& key) const
{
    auto value = objectForKey(key);
    if (!value)
        return nullptr;
    // An empty path is turned away because fileURLWithPath would make the current directory of it.
    // The trailing "/" of a directory was dropped on storing and comes back only if the directory
    // exists at the time of reading.
    if (auto* path = value->string())
        return path->empty() ? nullptr : NSURL::fileURLWithPath(NSString::expandingTildeInPath(*path));
    if (auto* data = value->data())
        return NSURL::URLWithString(std::string(data->begin(), data->end()));
    return nullptr;
}

// The result speaks for the domain's own store; the fallback is synchronized too, but its outcome
// is not reported.
bool NSUserDefaults::synchronize()
{
    bool written = m_domain->synchronize();
    if (m_fallback)
        m_fallback->synchronize();
    return written;
}

// Works on the domain's own store, so a value that only the fallback holds is not looked up for
// the change function.
bool NSUserDefaults::updateObject(
    const std::string& key, const std::function<std::optional<Value>(const std::optional<Value>&)>& change)
{
    return m_domain->updateObject(key, change);
}

// Watches the domain's file alone; a change to the fallback's file does not call the handler.
std::shared_ptr<NSObject> NSUserDefaults::addFileObserver(std::function<void()> handler) const
{
    return DefaultsFileObserver::observe(m_domain->path(), std::move(handler));
}

Dictionary NSUserDefaults::dictionaryRepresentation() const
{
    // Starts from the fallback and lays the domain over it, so the result agrees with
    // objectForKey: fallback a=1, b=2 and domain b=3 give a=1, b=3.
    Dictionary merged = m_fallback ? m_fallback->dictionary() : Dictionary {};
    for (auto& [key, value] : m_domain->dictionary())
        merged.insert_or_assign(key, value);
    return merged;
}

std::optional<Dictionary> NSUserDefaults::persistentDomainForName(const std::string& name) const
{
    if (name.empty() || isPathLike(name))
        return std::nullopt;
    auto preferences = PlatformPaths::preferencesDirectory();
    // Looks in the preferences directory only, so the name of an application group does not lead
    // to the file in its container.
    auto path = name == kGlobalDomain ? preferences + "/.GlobalPreferences.plist" : preferences + "/" + name + ".plist";
    auto contents = DefaultsDomainStore::storeForPath(path)->dictionary();
    // An empty domain is reported as nothing, not as an empty dictionary.
    if (contents.empty())
        return std::nullopt;
    return contents;
}
