/*
 * Gives typed access to three kinds of preference store: the standard defaults, one current group
 * suite, and suites looked up by name. Group and named accessors go through two small helpers that
 * deal with a missing suite, while the standard ones call the store directly. The current suite
 * and the name registry are shared state: setGroupName changes both, addGroupWithName only the
 * registry, and removeGroupWithName clears the current suite if it was the one removed. A suite
 * must therefore be set or registered before its accessors have any effect.
 */
#include "QZUserDefaults.h"

namespace {

// Runs a write on a suite and synchronizes it; nothing at all without a suite.
template <typename Write> void writeAndSynchronize(const std::shared_ptr<NSUserDefaults>& suite, Write write)
{
    // A missing suite drops the write silently, and the caller gets no sign of it. Code that must
    // know whether a value can be stored has to test groupDefaults() or groupDefaultsWithName()
    // first.
    if (!suite)
        return;
    // The callback runs before this function returns, which is why the callers' lambdas can
    // capture their arguments by reference.
    write(*suite);
    suite->synchronize();
}

// Reads through a suite, or gives the neutral value when there is none. Result is deduced from the
// neutral argument, so its type matters: int64_t(0) keeps 64 bits, where a plain 0 would make
// Result an int and cut large values. In the same way a bare nullopt or nullptr would deduce the
// wrong type, hence the spelled-out empty optionals and pointers.
template <typename Result, typename Read>
Result readOr(const std::shared_ptr<NSUserDefaults>& suite, Result neutral, Read read)
{
    // The neutral value covers only the missing suite; a missing key is answered by the suite's
    // own reader.
    return suite ? read(*suite) : neutral;
}

} // namespace

QZUserDefaults& QZUserDefaults::shared()
{
    // Built on the first call, and the language makes that construction thread-safe; later use of
    // the members is not protected by it. The constructor is public too, so a separately made
    // object has its own registry and current suite and sees none of the groups set here.
    static QZUserDefaults instance;
    return instance;
}

// Standard family: the standard defaults are fetched afresh for every call.

void QZUserDefaults::setObjectForKey(const std::optional<Value>& value, const std::string& key)
{
    // Each standard writer pairs its write with a synchronize. A new writer should keep the pair,
    // since nothing else in this class synchronizes on its behalf.
    userDefaults()->setObject(value, key);
    userDefaults()->synchronize();
}

std::optional<Value> QZUserDefaults::objectForKey(const std::string& key) const
{
    return userDefaults()->objectForKey(key);
}

void QZUserDefaults::removeObjectForKey(const std::string& key)
{
    userDefaults()->removeObjectForKey(key);
    userDefaults()->synchronize();
}

std::optional<std::string> QZUserDefaults::stringForKey(const std::string& key) const
{
    return userDefaults()->stringForKey(key);
}

std::optional<Array> QZUserDefaults::arrayForKey(const std::string& key) const
{
    return userDefaults()->arrayForKey(key);
}

std::optional<Dictionary> QZUserDefaults::dictionaryForKey(const std::string& key) const
{
    return userDefaults()->dictionaryForKey(key);
}

std::optional<Data> QZUserDefaults::dataForKey(const std::string& key) const { return userDefaults()->dataForKey(key); }

void QZUserDefaults::setIntegerForKey(int64_t value, const std::string& key)
{
    userDefaults()->setInteger(value, key);
    userDefaults()->synchronize();
}

int64_t QZUserDefaults::integerForKey(const std::string& key) const { return userDefaults()->integerForKey(key); }

void QZUserDefaults::setFloatForKey(float value, const std::string& key)
{
    userDefaults()->setFloat(value, key);
    userDefaults()->synchronize();
}

float QZUserDefaults::floatForKey(const std::string& key) const { return userDefaults()->floatForKey(key); }

void QZUserDefaults::setDoubleForKey(double value, const std::string& key)
{
    userDefaults()->setDouble(value, key);
    userDefaults()->synchronize();
}

double QZUserDefaults::doubleForKey(const std::string& key) const { return userDefaults()->doubleForKey(key); }

void QZUserDefaults::setBoolForKey(bool value, const std::string& key)
{
    userDefaults()->setBool(value, key);
    userDefaults()->synchronize();
}

bool QZUserDefaults::boolForKey(const std::string& key) const { return userDefaults()->boolForKey(key); }

void QZUserDefaults::setURLForKey(const std::shared_ptr<NSURL>& url, const std::string& key)
{
    userDefaults()->setURL(url, key);
    userDefaults()->synchronize();
}

std::shared_ptr<NSURL> QZUserDefaults::urlForKey(const std::string& key) const
{
    return userDefaults()->URLForKey(key);
}

// Stores the pairs one by one and synchronizes once at the end, rather than once per key as
// repeated setObjectForKey calls would. Keys that are not in the dictionary are left as they are.
// An empty dictionary still synchronizes.
void QZUserDefaults::setObjectsWithKeys(const Dictionary& values)
{
    for (auto& [key, value] : values)
        userDefaults()->setObject(value, key);
    userDefaults()->synchronize();
}

// Suite management.

void QZUserDefaults::setGroupName(const std::string& name)
{
    // An empty name returns before anything is touched, so it cannot be used to clear the current
    // suite; removeGroupWithName does that.
    if (name.empty())
        return;
    // The result is assigned before it is tested, so a refused name also ends the use of the
    // previous suite. With "A" current, a refused "B" leaves no current suite, but "A" stays
    // registered and can still be reached through the named family.
    m_groupDefaults = NSUserDefaults::initWithSuiteName(name);
    // Registering the same pointer keeps a rule that removeGroupWithName depends on: a current
    // suite is also in the registry. When the name was registered before, its entry is replaced,
    // and pointers handed out earlier still refer to the previous object. On failure the entry is
    // erased, so the map holds no null suites.
    if (m_groupDefaults)
        m_groupDefaultsDict[name] = m_groupDefaults;
    else
        m_groupDefaultsDict.erase(name);
}

// Leaves the current group suite alone, so the group family does not see a suite added here until
// setGroupName is called with its name.
std::shared_ptr<NSUserDefaults> QZUserDefaults::addGroupWithName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    // Reusing the registered suite keeps one object per name; replacing it here would separate the
    // current group suite from its registry entry.
    if (auto existing = groupDefaultsWithName(name))
        return existing;
    auto suite = NSUserDefaults::initWithSuiteName(name);
    // A refused name is not stored, so a later call with it tries again.
    if (suite)
        m_groupDefaultsDict[name] = suite;
    return suite;
}

void QZUserDefaults::removeGroupWithName(const std::string& name)
{
    auto it = m_groupDefaultsDict.find(name);
    if (it == m_groupDefaultsDict.end())
        return;
    // The pointer is moved out first because erasing the entry destroys it, and it is still needed
    // for the comparison below.
    auto removed = std::move(it->second);
    m_groupDefaultsDict.erase(it);
    // Compares object identity, not names. With "A" and "B" registered and "B" current, removing
    // "A" leaves "B" current, while removing "B" also clears the current suite. Other holders of
    // the pointer keep the suite object alive.
    if (removed == m_groupDefaults)
        m_groupDefaults = nullptr;
}

std::shared_ptr<NSUserDefaults> QZUserDefaults::groupDefaultsWithName(const std::string& name) const
{
    // Uses find because operator[] would insert a null entry for an unknown name, and it could not
    // be called from a const method.
    auto it = m_groupDefaultsDict.find(name);
    return it == m_groupDefaultsDict.end() ? nullptr : it->second;
}

// Group family: the current suite is read for every call.

void QZUserDefaults::setObjectForGroupKey(const std::optional<Value>& value, const std::string& key)
{
    writeAndSynchronize(m_groupDefaults, [&](NSUserDefaults& suite) { suite.setObject(value, key); });
}

std::optional<Value> QZUserDefaults::objectForGroupKey(const std::string& key) const
{
    return readOr(
        m_groupDefaults, std::optional<Value>(), [&](NSUserDefaults& suite) { return suite.objectForKey(key); });
}

// The result is const because it is the stored value itself, not a copy. Null stands for a missing
// current suite as well as a missing key.
std::shared_ptr<const Value> QZUserDefaults::sharedObjectForGroupKey(const std::string& key) const
{
    return m_groupDefaults ? m_groupDefaults->sharedObjectForKey(key) : nullptr;
}

void QZUserDefaults::removeObjectForGroupKey(const std::string& key)
{
    writeAndSynchronize(m_groupDefaults, [&](NSUserDefaults& suite) { suite.removeObjectForKey(key); });
}

std::optional<std::string> QZUserDefaults::stringForGroupKey(const std::string& key) const
{
    return readOr(
        m_groupDefaults, std::optional<std::string>(), [&](NSUserDefaults& suite) { return suite.stringForKey(key); });
}

std::optional<Array> QZUserDefaults::arrayForGroupKey(const std::string& key) const
{
    return readOr(
        m_groupDefaults, std::optional<Array>(), [&](NSUserDefaults& suite) { return suite.arrayForKey(key); });
}

std::optional<Dictionary> QZUserDefaults::dictionaryForGroupKey(const std::string& key) const
{
    return readOr(m_groupDefaults, std::optional<Dictionary>(),
        [&](NSUserDefaults& suite) { return suite.dictionaryForKey(key); });
}

std::optional<Data> QZUserDefaults::dataForGroupKey(const std::string& key) const
{
    return readOr(m_groupDefaults, std::optional<Data>(), [&](NSUserDefaults& suite) { return suite.dataForKey(key); });
}

void QZUserDefaults::setIntegerForGroupKey(int64_t value, const std::string& key)
{
    writeAndSynchronize(m_groupDefaults, [&](NSUserDefaults& suite) { suite.setInteger(value, key); });
}

// A result of 0 may mean no current suite, no such key or a stored 0. Where that matters, use
// objectForGroupKey, which gives nullopt for the first two; the same holds for the float, double
// and bool readers.
int64_t QZUserDefaults::integerForGroupKey(const std::string& key) const
{
    return readOr(m_groupDefaults, int64_t(0), [&](NSUserDefaults& suite) { return suite.integerForKey(key); });
}

void QZUserDefaults::setFloatForGroupKey(float value, const std::string& key)
{
    writeAndSynchronize(m_groupDefaults, [&](NSUserDefaults& suite) { suite.setFloat(value, key); });
}

float QZUserDefaults::floatForGroupKey(const std::string& key) const
{
    return readOr(m_groupDefaults, 0.0f, [&](NSUserDefaults& suite) { return suite.floatForKey(key); });
}

void QZUserDefaults::setDoubleForGroupKey(double value, const std::string& key)
{
    writeAndSynchronize(m_groupDefaults, [&](NSUserDefaults& suite) { suite.setDouble(value, key); });
}

double QZUserDefaults::doubleForGroupKey(const std::string& key) const
{
    return readOr(m_groupDefaults, 0.0, [&](NSUserDefaults& suite) { return suite.doubleForKey(key); });
}

void QZUserDefaults::setBoolForGroupKey(bool value, const std::string& key)
{
    writeAndSynchronize(m_groupDefaults, [&](NSUserDefaults& suite) { suite.setBool(value, key); });
}

bool QZUserDefaults::boolForGroupKey(const std::string& key) const
{
    return readOr(m_groupDefaults, false, [&](NSUserDefaults& suite) { return suite.boolForKey(key); });
}

void QZUserDefaults::setURLForGroupKey(const std::shared_ptr<NSURL>& url, const std::string& key)
{
    writeAndSynchronize(m_groupDefaults, [&](NSUserDefaults& suite) { suite.setURL(url, key); });
}

std::shared_ptr<NSURL> QZUserDefaults::urlForGroupKey(const std::string& key) const
{
    return readOr(
        m_groupDefaults, std::shared_ptr<NSURL>(), [&](NSUserDefaults& suite) { return suite.URLForKey(key); });
}

// Writes the whole dictionary and then synchronizes once. Without a current suite the loop passes
// over the pairs and nothing is stored.
void QZUserDefaults::setObjectsWithGroupKeys(const Dictionary& values)
{
    for (auto& [key, value] : values) {
        if (m_groupDefaults)
            m_groupDefaults->setObject(value, key);
    }
    if (m_groupDefaults)
        m_groupDefaults->synchronize();
}

// Named family: the suite is looked up in the registry for every call.

void QZUserDefaults::setObjectForGroup(
    const std::string& name, const std::string& key, const std::optional<Value>& value)
{
    // The lookup returns its own shared pointer, which lives until the end of this statement, so
    // the suite stays alive through both the write and the synchronize. An unregistered name gives
    // null and the write is dropped; it does not register the suite.
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) { suite.setObject(value, key); });
}

std::optional<Value> QZUserDefaults::objectForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), std::optional<Value>(),
        [&](NSUserDefaults& suite) { return suite.objectForKey(key); });
}

void QZUserDefaults::removeObjectForGroup(const std::string& name, const std::string& key)
{
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) { suite.removeObjectForKey(key); });
}

std::optional<std::string> QZUserDefaults::stringForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), std::optional<std::string>(),
        [&](NSUserDefaults& suite) { return suite.stringForKey(key); });
}

std::optional<Array> QZUserDefaults::arrayForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), std::optional<Array>(),
        [&](NSUserDefaults& suite) { return suite.arrayForKey(key); });
}

std::optional<Dictionary> QZUserDefaults::dictionaryForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), std::optional<Dictionary>(),
        [&](NSUserDefaults& suite) { return suite.dictionaryForKey(key); });
}

std::optional<Data> QZUserDefaults::dataForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), std::optional<Data>(),
        [&](NSUserDefaults& suite) { return suite.dataForKey(key); });
}

// Name and key are both strings, so swapping them still compiles; the call would then look for a
// suite named after the key. The value comes last here but first in setIntegerForGroupKey.
void QZUserDefaults::setIntegerForGroup(const std::string& name, const std::string& key, int64_t value)
{
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) { suite.setInteger(value, key); });
}

int64_t QZUserDefaults::integerForGroup(const std::string& name, const std::string& key) const
{
    return readOr(
        groupDefaultsWithName(name), int64_t(0), [&](NSUserDefaults& suite) { return suite.integerForKey(key); });
}

void QZUserDefaults::setFloatForGroup(const std::string& name, const std::string& key, float value)
{
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) { suite.setFloat(value, key); });
}

float QZUserDefaults::floatForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), 0.0f, [&](NSUserDefaults& suite) { return suite.floatForKey(key); });
}

void QZUserDefaults::setDoubleForGroup(const std::string& name, const std::string& key, double value)
{
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) { suite.setDouble(value, key); });
}

double QZUserDefaults::doubleForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), 0.0, [&](NSUserDefaults& suite) { return suite.doubleForKey(key); });
}

void QZUserDefaults::setBoolForGroup(const std::string& name, const std::string& key, bool value)
{
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) { suite.setBool(value, key); });
}

// False is also the answer for a name that was never registered or has been removed.
bool QZUserDefaults::boolForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), false, [&](NSUserDefaults& suite) { return suite.boolForKey(key); });
}

void QZUserDefaults::setURLForGroup(const std::string& name, const std::string& key, const std::shared_ptr<NSURL>& url)
{
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) { suite.setURL(url, key); });
}

std::shared_ptr<NSURL> QZUserDefaults::urlForGroup(const std::string& name, const std::string& key) const
{
    return readOr(groupDefaultsWithName(name), std::shared_ptr<NSURL>(),
        [&](NSUserDefaults& suite) { return suite.URLForKey(key); });
}

void QZUserDefaults::setObjectsWithKeysForGroup(const std::string& name, const Dictionary& values)
{
    // The loop sits inside the callback so that the batch needs one lookup and one synchronize,
    // however many pairs it has.
    writeAndSynchronize(groupDefaultsWithName(name), [&](NSUserDefaults& suite) {
        for (auto& [key, value] : values)
            suite.setObject(value, key);
    });
}
