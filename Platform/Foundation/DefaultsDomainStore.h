#pragma once

#include "Value.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

// One defaults domain kept in a binary property-list file, shared by every NSUserDefaults of that domain in
// the process (storeForPath). Reads check the file's identity (device, inode, size, times) and reload when
// another process replaced it; changes stay pending until synchronize, which merges them over the file's
// current contents under an exclusive lock and replaces the file atomically. A damaged file is moved aside
// and the domain reads as empty. The decoded contents of the files last read are kept process-wide with the
// file's identity, so a new store of an unchanged file decodes nothing. A write removes the temporary files
// that writers of the domain which ended mid-write left behind, and drops (with a log line) stored values
// that cannot be written, so that one such value never blocks the others. Thread-safe.
class DefaultsDomainStore {
public:
    static std::shared_ptr<DefaultsDomainStore> storeForPath(const std::string& path);

    explicit DefaultsDomainStore(std::string path);
    // Writes pending changes, as the platform does before a process lets go of its defaults.
    ~DefaultsDomainStore();
    DefaultsDomainStore(const DefaultsDomainStore&) = delete;
    DefaultsDomainStore& operator=(const DefaultsDomainStore&) = delete;

    const std::string& path() const { return m_path; }

    std::optional<Value> objectForKey(const std::string& key);
    // The stored value itself, shared instead of copied; it stays as it was when this store changes later.
    std::shared_ptr<const Value> sharedObjectForKey(const std::string& key);
    Dictionary dictionary();
    // nullopt removes the key. The value must be a property list (the caller checks).
    void setObject(const std::string& key, std::optional<Value> value);
    // Writes pending changes (atomically: readers see the old or the new file) and picks up other processes' changes;
    // false when writing failed (the changes stay pending).
    bool synchronize();
    // Changes one key from its current value in one step with every other process's writes: under the file
    // lock the file is read afresh, `change` maps the current value (nullopt: absent) to the new one (nullopt:
    // remove), and the file is written at once. A result equal to the current value writes nothing. False,
    // with the key as it was, when the new value cannot be stored or the file cannot be written.
    bool updateObject(
        const std::string& key, const std::function<std::optional<Value>(const std::optional<Value>&)>& change);

private:
    struct FileIdentity {
        bool exists { false };
        dev_t device { 0 };
        ino_t inode { 0 };
        off_t size { 0 };
        timespec modified {};
        timespec changed {};
        bool operator==(const FileIdentity&) const;
    };
    static FileIdentity identityOf(const struct stat&);
    static FileIdentity currentIdentity(const std::string& path);

    // The file's contents and identity; a damaged file is moved aside (under the lock, which the caller
    // may already hold) and reads as empty.
    using Snapshot = std::shared_ptr<const Dictionary>;
    std::pair<Snapshot, FileIdentity> readFile(bool lockHeld);
    void moveAsideDamagedFile(const FileIdentity& damaged, bool lockHeld);
    void refreshIfChanged();
    void applyFileContents(Snapshot contents, const FileIdentity& identity);
    // m_values, copied first when it is shared with the snapshot cache.
    Dictionary& mutableValues();
    // Takes the file lock and brings the contents up to date with the file: the lock's descriptor, or -1
    // (logged) when the domain cannot be written.
    int beginWrite();
    // Writes the contents (the pending changes included) and releases the lock.
    bool finishWrite(int lockFd);
    bool writeFile(std::string& error);
    // Stored values that cannot be encoded are dropped from the contents, each with a log line.
    void dropUnstorableValues();
    void removeLeftoverTemporaryFiles() const;
    // The folder and the name prefix of the temporary files of a write: "<folder>/.<name>.tmp-".
    std::string temporaryPrefix() const;
    int lockExclusively() const;

    std::string m_path;
    std::mutex m_mutex;
    bool m_loaded { false };
    bool m_unreadable { false };
    FileIdentity m_identity;
    // The file's contents with the pending changes applied; never null.
    std::shared_ptr<Dictionary> m_values { std::make_shared<Dictionary>() };
    std::map<std::string, std::optional<Value>> m_pending;
};
