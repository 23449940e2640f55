/*
 * Records a file's path together with its device and inode numbers, and later finds the file again
 * by that path. bookmarkData() packs these into a property list, and resolve() unpacks it and
 * compares the recorded identity with what now sits at the path. Separately, startAccessing() and
 * stopAccessing() keep a set of paths in use, shared by all threads and guarded by accessMutex.
 */
#include "SecurityScopedBookmark.h"

#include "PropertyList.h"

#include <cerrno>
#include <mutex>
#include <sys/stat.h>

namespace {

constexpr const char* kBookmarkKind = "PlatformBookmark";

std::mutex accessMutex;
// Callers must hold accessMutex for as long as they use the returned reference.
std::set<std::string>& pathsInUse()
{
    static std::set<std::string> paths;
    return paths;
}

void fail(NSError* error, long code, std::string description)
{
    if (error)
        *error = { "NSCocoaErrorDomain", code, std::move(description) };
}

}

std::optional<Data> SecurityScopedBookmark::bookmarkData(const NSURL& url, std::uint64_t options, NSError* error)
{
    if (!url.isFileURL()) {
        fail(error, 262, "The URL is not a file URL: " + url.absoluteString());
        return std::nullopt;
    }
    auto path = url.path();
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        if (error)
            *error = NSError::posix(errno, "Cannot make a bookmark of " + path);
        return std::nullopt;
    }
    Dictionary bookmark { { "kind", Value(kBookmarkKind) }, { "path", Value(path) },
        { "device", Value(std::uint64_t(status.st_dev)) }, { "inode", Value(std::uint64_t(status.st_ino)) },
        { "isDirectory", Value(S_ISDIR(status.st_mode)) },
        { "securityScope", Value((options & NSURLBookmarkCreationWithSecurityScope) != 0) } };
    return PropertyList::encode(Value(bookmark));
}

std::shared_ptr<NSURL> SecurityScopedBookmark::resolve(const Data& data, std::uint64_t, bool* isStale, NSError* error)
{
    if (isStale)
        *isStale = false;
    auto decoded = PropertyList::decode(data);
    auto* bookmark = decoded ? decoded->dictionary() : nullptr;
    // Gives null for a missing key and also when the data did not decode to a dictionary, so both
    // cases end in the format error below.
    auto field = [&](const char* key) -> const Value* {
        if (!bookmark)
            return nullptr;
        auto found = bookmark->find(key);
        return found == bookmark->end() ? nullptr : &found->second;
    };
    auto* kind = field("kind");
    auto* path = field("path");
    if (!kind || kind->toString() != kBookmarkKind || !path || !path->string()) {
        fail(error, 259, "The bookmark data is not in the correct format.");
        return nullptr;
    }
    struct stat status;
    if (stat(path->string()->c_str(), &status) != 0) {
        fail(error, 4, "The file \"" + *path->string() + "\" couldn't be found.");
        return nullptr;
    }
    auto* device = field("device");
    auto* inode = field("inode");
    // A bookmark without device or inode counts as stale. So does a file that was replaced by a
    // new one under the same name, since its inode differs; the URL is still returned.
    bool same = device && inode && device->toUInt64() == std::uint64_t(status.st_dev)
        && inode->toUInt64() == std::uint64_t(status.st_ino);
    if (isStale)
        *isStale = !same;
    // Whether it is a folder is taken from the item as it is now, not from the recorded
    // isDirectory.
    return NSURL::fileURLWithPath(*path->string(), S_ISDIR(status.st_mode));
}

bool SecurityScopedBookmark::startAccessing(const NSURL& url)
{
    if (!url.isFileURL())
        return false;
    struct stat status;
    auto path = url.path();
    if (stat(path.c_str(), &status) != 0)
        return false;
    std::lock_guard lock(accessMutex);
    // This is a set and not a count: one stop ends any number of starts for the same path.
    pathsInUse().insert(path);
    return true;
}

void SecurityScopedBookmark::stopAccessing(const NSURL& url)
{
    std::lock_guard lock(accessMutex);
    // The file is not looked up here, so access to an item deleted in the meantime can still be
    // stopped.
    pathsInUse().erase(url.path());
}

std::set<std::string> SecurityScopedBookmark::pathsInUseForTesting()
{
    std::lock_guard lock(accessMutex);
    return pathsInUse();
}

void SecurityScopedBookmark::resetForTesting()
{
    std::lock_guard lock(accessMutex);
    pathsInUse().clear();
}
