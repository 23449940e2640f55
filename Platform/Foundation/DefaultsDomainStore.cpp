/*
 * Keeps a map of keys to values in step with a property-list file that several processes may
 * write. A getter compares the file's identity with the one last loaded and decodes again on a
 * difference; setObject changes the map at once and also notes the change in m_pending. A write
 * runs through beginWrite, which takes the file lock and reloads a changed file, and then
 * finishWrite, which replaces the file and closes the lock's descriptor. A reload lays m_pending
 * over the file's contents, so unsaved changes outlast another process's write. The private
 * methods that touch the map count on their caller holding m_mutex.
 */
#include "DefaultsDomainStore.h"

#include "PlatformPaths.h"
#include "PropertyList.h"
#include "SystemLog.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so the result can be opened as a
// folder in each case.
std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// One write may take fewer bytes than asked, so the loop goes on from the count written so far. A
// result of 0 counts as failure, since repeating it could loop forever. Empty data succeeds
// without a write.
bool writeAll(int fd, const Data& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t result = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            return false;
        written += static_cast<size_t>(result);
    }
    return true;
}

// expectedSize only reserves memory: reading goes on until read returns 0, so a file that grew or
// shrank since its size was taken is still read to its end. An error discards the bytes read so
// far.
std::optional<std::string> readAll(int fd, off_t expectedSize)
{
    std::string bytes;
    if (expectedSize > 0)
        bytes.reserve(static_cast<size_t>(expectedSize));
    char buffer[65536];
    while (true) {
        ssize_t result = ::read(fd, buffer, sizeof buffer);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            return std::nullopt;
        if (result == 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(result));
    }
}

// Local time as eight digits, a hyphen and six digits: 15 characters, which fit the buffer with
// their NUL. Two calls within one second give the same text, so a caller that needs a unique name
// must add to it.
std::string timeStamp()
{
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// A static inside a function is built on first use, so a store can be requested even while other
// static objects are still being set up.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Weak pointers, so the registry does not keep a store alive; an expired entry stays until
// storeForPath sweeps it. Use only with registryMutex held.
std::map<std::string, std::weak_ptr<DefaultsDomainStore>>& registry()
{
    static std::map<std::string, std::weak_ptr<DefaultsDomainStore>> stores;
    return stores;
}

// The decoded contents of the defaults files read last, by path, with the identity they were read at.
template <typename Identity> class SnapshotCache {
public:
    // An entry whose identity differs from the one asked for counts as absent. It stays in the map
    // until store replaces it or clears the cache.
    std::shared_ptr<const Dictionary> find(const std::string& path, const Identity& identity)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_entries.find(path);
        return found != m_entries.end() && found->second.first == identity ? found->second.second : nullptr;
    }

    void store(const std::string& path, const Identity& identity, std::shared_ptr<const Dictionary> contents)
    {
        constexpr size_t kMaximumFiles = 16;
        std::lock_guard lock(m_mutex);
        // A seventeenth path empties the whole cache instead of pushing out one entry; replacing a
        // path already present does not. Stores that share a dropped dictionary keep it through
        // their own pointers.
        if (m_entries.size() >= kMaximumFiles && !m_entries.count(path))
            m_entries.clear();
        m_entries.insert_or_assign(path, std::pair { identity, std::move(contents) });
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::pair<Identity, std::shared_ptr<const Dictionary>>> m_entries;
};

// FileIdentity is private to DefaultsDomainStore, so this namespace cannot name it; the member
// functions pass it in as the template argument.
template <typename Identity> SnapshotCache<Identity>& snapshots()
{
    static SnapshotCache<Identity> cache;
    return cache;
}

} // namespace

std::shared_ptr<DefaultsDomainStore> DefaultsDomainStore::storeForPath(const std::string& path)
{
    // Held over both the lookup and the creation, so two threads asking for the same path get the
    // same store. Paths are compared as text: two spellings of one file give two stores, which
    // then meet only through the file lock.
    std::lock_guard lock(registryMutex());
    auto& stores = registry();
    if (auto existing = stores[path].lock())
        return existing;
    // The lookup above has inserted an empty entry for a path that was absent. The sweep removes
    // it along with those of destroyed stores, and the assignment below puts the path back.
    std::erase_if(stores, [](auto& entry) { return entry.second.expired(); });
    auto store = std::make_shared<DefaultsDomainStore>(path);
    stores[path] = store;
    return store;
}

DefaultsDomainStore::DefaultsDomainStore(std::string path)
    : m_path(std::move(path))
{
}

DefaultsDomainStore::~DefaultsDomainStore()
{
    // The result is not looked at: changes that cannot be written here end with the object.
    if (!m_pending.empty())
        synchronize();
}

// Two default identities are equal, so a file that was missing and still is does not count as
// changed. The change time catches a rewrite that kept the size and put the modification time
// back.
bool DefaultsDomainStore::FileIdentity::operator==(const FileIdentity& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
        && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

DefaultsDomainStore::FileIdentity DefaultsDomainStore::identityOf(const struct stat& info)
{
    return { true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

// Any failure of stat gives the identity of a missing file, not just an absent path.
DefaultsDomainStore::FileIdentity DefaultsDomainStore::currentIdentity(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return identityOf(info);
}

// The lock sits on a separate file because the data file is replaced by rename: a lock on the data
// file would stay with the old inode while others locked the new one. flock belongs to the open
// descriptor, so two stores within one process exclude each other as well. The caller owns the
// returned descriptor, and closing it releases the lock.
int DefaultsDomainStore::lockExclusively() const
{
    std::string lockPath = m_path + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    }
    return fd;
}

// Leaves m_values and m_identity alone; the caller hands the result to applyFileContents. A
// missing file, an unreadable one and a damaged one all give empty contents, but only the
// unreadable one sets m_unreadable, which makes beginWrite refuse.
std::pair<DefaultsDomainStore::Snapshot, DefaultsDomainStore::FileIdentity> DefaultsDomainStore::readFile(bool lockHeld)
{
    // Made as non-const objects: a store that ends up their only owner changes them in place.
    static const Snapshot empty = std::make_shared<Dictionary>();
    m_unreadable = false;
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        return { empty, {} };
    struct stat info { };
    std::optional<std::string> bytes;
    // Asking the descriptor and not the path ties the identity to the very file being read, even
    // if a rename puts another one at the path in the meantime.
    bool opened = fd >= 0 && ::fstat(fd, &info) == 0;
    if (opened && S_ISREG(info.st_mode)) {
        if (auto cached = snapshots<FileIdentity>().find(m_path, identityOf(info))) {
            ::close(fd);
            return { std::move(cached), identityOf(info) };
        }
    }
    // A folder at this path can be opened too, but reading it fails, so it ends in the unreadable
    // case below.
    if (opened)
        bytes = readAll(fd, info.st_size);
    if (fd >= 0)
        ::close(fd);
    if (!bytes) {
        // Present but unreadable: reads as empty, and is never replaced by a write.
        m_unreadable = true;
        // Recording the present identity keeps later reads from trying again until something
        // changes. A change of permissions alters the change time, so the file is then tried once
        // more.
        return { empty, currentIdentity(m_path) };
    }
    FileIdentity identity = identityOf(info);
    auto value = PropertyList::decode(*bytes);
    // A valid property list whose root is not a dictionary, such as an array, counts as damaged
    // too.
    if (value && value->isDictionary()) {
        Snapshot contents = std::make_shared<Dictionary>(std::move(*value->dictionary()));
        snapshots<FileIdentity>().store(m_path, identity, contents);
        return { std::move(contents), identity };
    }
    moveAsideDamagedFile(identity, lockHeld);
    return { empty, currentIdentity(m_path) };
}

void DefaultsDomainStore::moveAsideDamagedFile(const FileIdentity& damaged, bool lockHeld)
{
    // A caller that already holds the lock must say so: flock through a second descriptor would
    // wait for the caller's own lock and not return.
    int lockFd = lockHeld ? -1 : lockExclusively();
    if (!lockHeld && lockFd < 0)
        return;
    // Another process may have replaced the file meanwhile; only the damaged file itself is moved.
    if (currentIdentity(m_path) == damaged) {
        std::string base = m_path + ".damaged-" + timeStamp();
        std::string target = base;
        // rename would silently replace an earlier damaged copy from the same second, so the name
        // gets -1, then -2 and so on until it is free.
        for (int suffix = 1; ::access(target.c_str(), F_OK) == 0; ++suffix)
            target = base + "-" + std::to_string(suffix);
        if (::rename(m_path.c_str(), target.c_str()) == 0)
            NSLog(fmt::format(
                "Defaults file {} is damaged; moved it to {} and started the domain empty", m_path, target));
        else
            NSLog(fmt::format(
                "Defaults file {} is damaged and could not be moved aside: {}", m_path, std::strerror(errno)));
    }
    if (lockFd >= 0)
        ::close(lockFd);
}

// With a file of a=1, b=2 and pending changes a=5 and b removed, the result is a=5 alone. The
// merge works on a copy because contents may belong to the cache and to other stores.
void DefaultsDomainStore::applyFileContents(Snapshot contents, const FileIdentity& identity)
{
    if (m_pending.empty()) {
        // Shared with the snapshot cache until this store changes something.
        m_values = std::const_pointer_cast<Dictionary>(std::move(contents));
    } else {
        auto merged = std::make_shared<Dictionary>(*contents);
        for (auto& [key, value] : m_pending) {
            if (value)
                merged->insert_or_assign(key, *value);
            else
                merged->erase(key);
        }
        m_values = std::move(merged);
    }
    m_identity = identity;
    m_loaded = true;
}

// The count takes in the cache, other stores and the pointers given out by sharedObjectForKey, so
// none of them sees the change. After a copy, iterators and references into the old dictionary no
// longer belong to m_values; look keys up again.
Dictionary& DefaultsDomainStore::mutableValues()
{
    if (m_values.use_count() > 1)
        m_values = std::make_shared<Dictionary>(*m_values);
    return *m_values;
}

// Costs a single stat when nothing changed. It passes false to readFile, so it must not be called
// with the file lock held: a damaged file would make it wait for that lock.
void DefaultsDomainStore::refreshIfChanged()
{
    if (m_loaded && currentIdentity(m_path) == m_identity)
        return;
    auto [contents, identity] = readFile(false);
    applyFileContents(std::move(contents), identity);
}

std::optional<Value> DefaultsDomainStore::objectForKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    auto it = m_values->find(key);
    if (it == m_values->end())
        return std::nullopt;
    return it->second;
}

std::shared_ptr<const Value> DefaultsDomainStore::sharedObjectForKey(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    auto it = m_values->find(key);
    if (it == m_values->end())
        return nullptr;
    // Keeps the whole contents alive; a later change copies them first (mutableValues).
    return std::shared_ptr<const Value>(m_values, &it->second);
}

Dictionary DefaultsDomainStore::dictionary()
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    return *m_values;
}

void DefaultsDomainStore::setObject(const std::string& key, std::optional<Value> value)
{
    std::lock_guard lock(m_mutex);
    refreshIfChanged();
    if (value)
        mutableValues().insert_or_assign(key, *value);
    else
        mutableValues().erase(key);
    // A removal is kept as an entry holding nullopt, not left out, so that a reload erases the key
    // again if the file still has it. The value is moved only here, after the map has taken its
    // copy.
    m_pending.insert_or_assign(key, std::move(value));
}

// For "/a/b.plist" the folder has 2 characters, the name starts at index 3, and the result is
// "/a/.b.plist.tmp-".
std::string DefaultsDomainStore::temporaryPrefix() const
{
    std::string folder = folderOf(m_path);
    return folder + "/." + m_path.substr(folder.size() + 1) + ".tmp-";
}

// Expects the file lock to be held and m_values to include the pending changes already. The new
// contents go to a temporary file that is then renamed over the real one; on failure, error holds
// the reason and m_pending is left for the caller.
bool DefaultsDomainStore::writeFile(std::string& error)
{
    auto bytes = PropertyList::encode(Value(*m_values));
    // The values are checked one by one only after encoding the whole has failed, so the usual
    // write does not pay for the check.
    if (!bytes) {
        dropUnstorableValues();
        bytes = PropertyList::encode(Value(*m_values));
    }
    if (!bytes) {
        error = "the contents cannot be encoded";
        return false;
    }
    // In the same folder, because rename works only within one file system. mkostemp overwrites
    // the six X characters, so afterwards the string names the real file.
    std::string temporary = temporaryPrefix() + "XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // Held until the file is renamed or removed: the mark of a live writer (removeLeftoverTemporaryFiles).
    ::flock(fd, LOCK_EX);
    bool written = writeAll(fd, *bytes) && ::fsync(fd) == 0;
    if (!written)
        error = std::strerror(errno);
    // close can still report a failed write. An earlier error is kept, as it came first.
    if (::close(fd) != 0 && written) {
        error = std::strerror(errno);
        written = false;
    }
    // The contents are on disk before the rename, so a crash leaves the old file or the complete new one.
    // The folder is not synced: that would only make the rename itself survive a crash, at a second journal
    // commit per write.
    if (written && ::rename(temporary.c_str(), m_path.c_str()) != 0) {
        error = std::strerror(errno);
        written = false;
    }
    if (!written)
        ::unlink(temporary.c_str());
    return written;
}

// The keys are collected first because erasing inside the loop would invalidate its iterator, and
// mutableValues may swap the dictionary being walked. Each key also leaves m_pending; otherwise
// the next reload would bring the value back.
void DefaultsDomainStore::dropUnstorableValues()
{
    std::vector<std::string> unstorable;
    for (auto& [key, value] : *m_values) {
        if (key.find('\0') != std::string::npos || !PropertyList::isEncodable(value))
            unstorable.push_back(key);
    }
    for (auto& key : unstorable) {
        NSLog(fmt::format("Defaults file {}: the value of key {} cannot be stored (a text holding NUL, or no "
                          "property list); dropped it and wrote the other keys",
            m_path, key));
        mutableValues().erase(key);
        m_pending.erase(key);
    }
}

void DefaultsDomainStore::removeLeftoverTemporaryFiles() const
{
    std::string prefix = temporaryPrefix();
    std::string folder = folderOf(m_path);
    // For "/a/b.plist" this is ".b.plist.tmp-", 13 characters, so only names of exactly 19
    // characters are looked at.
    std::string namePrefix = prefix.substr(folder.size() + 1);
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return;
    while (auto* entry = ::readdir(directory)) {
        std::string_view name(entry->d_name);
        // mkostemp's six characters after the prefix.
        if (name.size() != namePrefix.size() + 6 || name.substr(0, namePrefix.size()) != namePrefix)
            continue;
        std::string path = folder + "/" + std::string(name);
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting if the
        // name belongs to a pipe.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A writer holds its file locked until it is renamed or removed; an unlocked one was left by a writer
        // that ended.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            NSLog(fmt::format("Removed {}, left by a writer of defaults file {} that ended mid-write", path, m_path));
        ::close(fd);
    }
    ::closedir(directory);
}

// On success the caller owns the descriptor and must pass it to finishWrite or close it; until
// then other writers of the domain wait.
int DefaultsDomainStore::beginWrite()
{
    // The lock file lies in this folder, so the folder has to exist before the lock can be taken.
    if (!PlatformPaths::createDirectories(folderOf(m_path), 0700)) {
        NSLog(fmt::format("Could not create the folder of defaults file {}", m_path));
        return -1;
    }
    int lockFd = lockExclusively();
    if (lockFd < 0) {
        NSLog(fmt::format("Could not lock defaults file {}: {}", m_path, std::strerror(errno)));
        return -1;
    }
    // Under the lock the file can only be what was loaded, unless another process replaced it.
    if (!m_loaded || currentIdentity(m_path) != m_identity) {
        auto [contents, identity] = readFile(true);
        applyFileContents(std::move(contents), identity);
    }
    // The flag may come from an earlier read: an unreadable file whose identity has not changed is
    // not opened again above.
    if (m_unreadable) {
        NSLog(fmt::format("Defaults file {} cannot be read; not replacing it", m_path));
        ::close(lockFd);
        return -1;
    }
    return lockFd;
}

bool DefaultsDomainStore::finishWrite(int lockFd)
{
    // Runs before this write makes its own temporary file, and under the file lock.
    removeLeftoverTemporaryFiles();
    std::string error;
    bool written = writeFile(error);
    if (written) {
        // The identity is taken before the lock is released. Afterwards another process could
        // replace the file, and its identity would be recorded with this store's contents, hiding
        // that change from later reads.
        m_pending.clear();
        m_identity = currentIdentity(m_path);
    } else {
        NSLog(fmt::format("Could not write defaults file {}: {}", m_path, error));
    }
    ::close(lockFd);
    return written;
}

bool DefaultsDomainStore::synchronize()
{
    std::lock_guard lock(m_mutex);
    // With nothing to write, no lock is taken and no file or folder is created for it; the result
    // is true even if the file could not be read.
    if (m_pending.empty()) {
        refreshIfChanged();
        return true;
    }
    int lockFd = beginWrite();
    return lockFd >= 0 && finishWrite(lockFd);
}

// change runs with m_mutex and the file lock held. It must not call this store, since the mutex is
// not recursive, and it should be short, as other writers wait for it.
bool DefaultsDomainStore::updateObject(
    const std::string& key, const std::function<std::optional<Value>(const std::optional<Value>&)>& change)
{
    std::lock_guard lock(m_mutex);
    int lockFd = beginWrite();
    if (lockFd < 0)
        return false;
    // m_values includes the pending changes, so change sees a value set earlier by setObject even
    // if it is not in the file yet.
    auto found = m_values->find(key);
    auto current = found != m_values->end() ? std::optional<Value>(found->second) : std::nullopt;
    auto next = change(current);
    // Earlier pending changes are not written on this path; they wait for the next write.
    if (next == current) {
        ::close(lockFd);
        return true;
    }
    if (next && !PropertyList::isEncodable(*next)) {
        NSLog(fmt::format("Defaults file {}: the new value of key {} cannot be stored; not written", m_path, key));
        ::close(lockFd);
        return false;
    }
    // Remembers an earlier unsaved change of the same key. If a=1 was pending and writing a=2
    // fails, both the map and m_pending go back to a=1.
    auto pending = m_pending.find(key);
    auto previousPending = pending != m_pending.end() ? std::optional(pending->second) : std::nullopt;
    if (next)
        mutableValues().insert_or_assign(key, *next);
    else
        mutableValues().erase(key);
    m_pending.insert_or_assign(key, next);
    // Writes all pending changes, not only this key.
    if (finishWrite(lockFd))
        return true;
    // Nothing of this change stays behind to be written later.
    if (current)
        mutableValues().insert_or_assign(key, *current);
    else
        mutableValues().erase(key);
    if (previousPending)
        m_pending.insert_or_assign(key, *previousPending);
    else
        m_pending.erase(key);
    return false;
}
