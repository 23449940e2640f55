/*
 * Carries out file operations with POSIX calls and reports failures through an optional NSError.
 * Copies and new files are first written under a temporary name beside their destination and then
 * renamed, so the final name appears only with complete contents. A move tries a rename first;
 * across file systems it copies the tree, records the state of each source item, and then removes
 * the items that still match their record. Attribute calls combine file system data with Finder
 * metadata, and the folder lookups build on the platform's home and library paths.
 */
#include "NSFileManager.h"

#include "NSBundle.h"

#include "FinderMetadata.h"
#include "GroupContainer.h"
#include "PlatformPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A null `error` means the caller does not want the reason, and nothing is built.
void fail(NSError* error, int errorNumber, const std::string& what)
{
    if (error)
        *error = NSError::posix(errorNumber, what);
}

// Works on the text alone: "a/b" gives "a", "/a" gives "/", and a bare "a" gives ".". A trailing
// slash counts as a separator, so "/a/b/" gives "/a/b".
std::string parentOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

struct timespec timespecOf(Date date)
{
    double seconds = date.timeIntervalSince1970();
    // Rounds down rather than toward zero so that the nanoseconds are not negative for dates
    // before 1970: -0.25 becomes -1 s and 750000000 ns.
    double whole = std::floor(seconds);
    return { static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9) };
}

// Gives nullopt both for a missing entry and for one that is not a number from 0 to 07777. A
// caller that must tell the two apart looks for the key first, as setAttributes does.
std::optional<unsigned> permissionsFrom(const Dictionary& attributes)
{
    auto it = attributes.find(NSFilePosixPermissions);
    if (it == attributes.end())
        return std::nullopt;
    auto value = it->second.toInt64();
    if (!value || *value < 0 || *value > 07777)
        return std::nullopt;
    return static_cast<unsigned>(*value);
}

// A single write may take only part of the bytes, so the loop moves on by what was accepted. A
// signal that interrupts the call is no failure. Zero bytes succeed without any write.
bool writeAll(int fd, const std::uint8_t* bytes, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies the "user." attributes (Finder metadata and the like); best effort, as a copy without them is
// still a complete copy of the contents.
void copyUserAttributes(const std::string& source, const std::string& destination)
{
    // The first call only asks for the size and the second fills the buffer. The list may change
    // in between, so the second result is checked again and sets the final length.
    ssize_t size = llistxattr(source.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::string names(static_cast<size_t>(size), '\0');
    size = llistxattr(source.c_str(), names.data(), names.size());
    if (size <= 0)
        return;
    names.resize(static_cast<size_t>(size));
    for (size_t start = 0; start < names.size();) {
        // The names lie one after another, each ended by a zero byte: for "user.a" and "user.bc"
        // the starts are 0 and 7, and 15 ends the loop.
        std::string name(names.c_str() + start);
        start += name.size() + 1;
        if (name.rfind("user.", 0) != 0)
            continue;
        ssize_t valueSize = lgetxattr(source.c_str(), name.c_str(), nullptr, 0);
        if (valueSize < 0)
            continue;
        std::string value(static_cast<size_t>(valueSize), '\0');
        valueSize = lgetxattr(source.c_str(), name.c_str(), value.data(), value.size());
        if (valueSize >= 0)
            lsetxattr(destination.c_str(), name.c_str(), value.data(), static_cast<size_t>(valueSize), 0);
    }
}

void copyTimes(const struct stat& info, const std::string& destination)
{
    // Access time first, then modification time, the order utimensat expects. The flag sets the
    // times of a link itself and not those of its target.
    struct timespec times[2] = { info.st_atim, info.st_mtim };
    utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Declared early because copyTree uses it to clear away a partial copy.
bool removeTree(const std::string& path, NSError* error);

// One item a copy made, with the source's state when it was read: a move removes the item only while
// that state still holds, so nothing written or changed in the meantime is lost.
struct CopiedItem {
    std::string source;
    dev_t device;
    ino_t inode;
    // Only the file type bits of the mode, so a change of permissions alone does not count as a
    // change.
    mode_t type;
    off_t size;
    struct timespec modified;
};
using CopiedItems = std::vector<CopiedItem>; // children before their folder

CopiedItem copiedItem(const std::string& source, const struct stat& info)
{
    return { source, info.st_dev, info.st_ino, static_cast<mode_t>(info.st_mode & S_IFMT), info.st_size, info.st_mtim };
}

bool isUnchanged(const CopiedItem& item)
{
    // Device and inode show that the path still names the same item. Size and modification time
    // are compared for everything but folders: removing a folder's children during a move changes
    // the folder's own time, and rmdir refuses a folder that still holds something.
    struct stat now;
    if (lstat(item.source.c_str(), &now) != 0)
        return false;
    return now.st_dev == item.device && now.st_ino == item.inode && (now.st_mode & S_IFMT) == item.type
        && (S_ISDIR(now.st_mode)
            || (now.st_size == item.size && now.st_mtim.tv_sec == item.modified.tv_sec
                && now.st_mtim.tv_nsec == item.modified.tv_nsec));
}

bool copyFileContents(
    const std::string& source, const std::string& destination, const struct stat& info, NSError* error)
{
    // O_NOFOLLOW makes the open fail if a link has taken the file's place since copyTree looked at
    // it.
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
        fail(error, errno, "Cannot open " + source);
        return false;
    }
    // O_EXCL refuses a name already in use with EEXIST, the code on which copyIntoPlace tries
    // another temporary name.
    int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, (info.st_mode & 07777) | 0200);
    if (out < 0) {
        fail(error, errno, "Cannot create " + destination);
        close(in);
        return false;
    }
    bool ok = true;
    int savedErrno = 0;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !writeAll(out, buffer, static_cast<size_t>(n)))) {
            ok = false;
            // Saved at once, since the close and unlink calls below may overwrite errno.
            savedErrno = errno;
            break;
        }
        if (n == 0)
            break;
    }
    // Closing can report a write error that was held back, so the copy counts as good only after
    // it. The two branches together close `out` exactly once.
    if (ok && close(out) != 0) {
        ok = false;
        savedErrno = errno;
    } else if (!ok) {
        close(out);
    }
    close(in);
    if (!ok) {
        unlink(destination.c_str());
        fail(error, savedErrno, "Cannot copy " + source + " to " + destination);
        return false;
    }
    // Sets the source's exact bits, because creation added 0200 and took out the umask: a 0444
    // file was created as 0644 under umask 022.
    chmod(destination.c_str(), info.st_mode & 07777);
    copyUserAttributes(source, destination);
    copyTimes(info, destination);
    return true;
}

// Copies one item, noting each copied item in `copied`; the destination must not exist. On failure
// nothing of the destination is left.
bool copyTree(const std::string& source, const std::string& destination, CopiedItems& copied, NSError* error)
{
    struct stat info;
    if (lstat(source.c_str(), &info) != 0) {
        fail(error, errno, "Cannot read " + source);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        bool done = false;
        if (S_ISLNK(info.st_mode)) {
            // Some file systems report size 0 for a link, and then the buffer takes the longest
            // path. readlink adds no zero byte, so its result sets the length.
            std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX), '\0');
            ssize_t length = readlink(source.c_str(), target.data(), target.size());
            if (length < 0) {
                fail(error, errno, "Cannot read the link " + source);
                return false;
            }
            target.resize(static_cast<size_t>(length));
            if (symlink(target.c_str(), destination.c_str()) != 0) {
                fail(error, errno, "Cannot create " + destination);
                return false;
            }
            copyTimes(info, destination);
            done = true;
        } else if (S_ISREG(info.st_mode)) {
            done = copyFileContents(source, destination, info, error);
        } else {
            // Pipes, sockets and devices end up here; one of them inside a folder makes the copy
            // of the whole folder fail.
            fail(error, ENOTSUP, "Cannot copy the special file " + source);
        }
        if (done)
            copied.push_back(copiedItem(source, info));
        return done;
    }
    // Private to the owner while it is being filled, and writable even when the source is not: a
    // 0555 folder could not take its children. The source's mode follows after the loop.
    if (mkdir(destination.c_str(), 0700) != 0) {
        fail(error, errno, "Cannot create " + destination);
        return false;
    }
    DIR* folder = opendir(source.c_str());
    if (!folder) {
        fail(error, errno, "Cannot read " + source);
        rmdir(destination.c_str());
        return false;
    }
    bool ok = true;
    while (auto* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The failing child has already filled in `error`, so the loop only stops.
        if (!copyTree(source + "/" + name, destination + "/" + name, copied, error)) {
            ok = false;
            break;
        }
    }
    closedir(folder);
    if (!ok) {
        // Passes no error so that a failed cleanup cannot replace the first reason.
        removeTree(destination, nullptr);
        return false;
    }
    chmod(destination.c_str(), info.st_mode & 07777);
    copyUserAttributes(source, destination);
    // Set after the children, because creating them changed the folder's modification time.
    copyTimes(info, destination);
    // Noted after its children, which lets a move delete in list order and find each folder
    // emptied before its rmdir.
    copied.push_back(copiedItem(source, info));
    return true;
}

// Renames without ever replacing what is there, also on file systems without RENAME_NOREPLACE.
int renameNoReplace(const std::string& source, const std::string& destination)
{
    if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL and ENOSYS can mean that the flag is not supported; any other code, such as EEXIST or
    // EXDEV, is the real answer. Moving a folder into itself also gives EINVAL, and the plain
    // rename below then reports it again.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat info;
    if (lstat(destination.c_str(), &info) == 0)
        return EEXIST;
    return rename(source.c_str(), destination.c_str()) == 0 ? 0 : errno;
}

// Copies under a hidden temporary name beside the destination and renames the complete copy into place,
// so no reader and no interruption ever sees a partial item under the destination's name.
bool copyIntoPlace(const std::string& source, const std::string& destination, CopiedItems& copied, NSError* error)
{
    // The folder part keeps its slash, and is empty for a bare name: "/a/b.txt" splits into "/a/"
    // and "b.txt", and the temporary name is like "/a/.b.txt.tmp-00beef". Staying in the same
    // folder keeps the final rename within one file system.
    auto slash = destination.find_last_of('/');
    auto folder = slash == std::string::npos ? std::string() : destination.substr(0, slash + 1);
    // Part of a long name only, so that the temporary name stays within the file system's limit.
    auto name = destination.substr(slash == std::string::npos ? 0 : slash + 1, 200);
    std::string temporary;
    // Only a taken name leads to another try, up to 101 in all (attempts 0 to 100); other errors
    // end the loop at once.
    for (int attempt = 0;; ++attempt) {
        temporary = fmt::format("{}.{}.tmp-{:06x}", folder, name, arc4random() & 0xFFFFFF);
        NSError copyError;
        if (copyTree(source, temporary, copied, &copyError))
            break;
        if (copyError.code != EEXIST || attempt == 100) { // EEXIST: that temporary name was taken
            if (error)
                *error = copyError;
            return false;
        }
        // The next try notes every item again, so old entries would appear twice.
        copied.clear();
    }
    // Something may have taken the destination's name during the copy. The copy is then thrown
    // away and the list emptied, so that it does not describe a copy that no longer exists.
    if (int reason = renameNoReplace(temporary, destination); reason != 0) {
        removeTree(temporary, nullptr);
        copied.clear();
        fail(error, reason, "Cannot copy " + source + " to " + destination);
        return false;
    }
    return true;
}

// Removes depth first, since rmdir takes only empty folders. lstat makes a link go as a link, with
// its target untouched. The first failure stops the work, and what was removed before it stays
// removed.
bool removeTree(const std::string& path, NSError* error)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        fail(error, errno, "Cannot remove " + path);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (unlink(path.c_str()) != 0) {
            fail(error, errno, "Cannot remove " + path);
            return false;
        }
        return true;
    }
    DIR* folder = opendir(path.c_str());
    if (!folder) {
        fail(error, errno, "Cannot remove " + path);
        return false;
    }
    bool ok = true;
    while (auto* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!removeTree(path + "/" + name, error)) {
            ok = false;
            break;
        }
    }
    closedir(folder);
    if (ok && rmdir(path.c_str()) != 0) {
        fail(error, errno, "Cannot remove " + path);
        ok = false;
    }
    return ok;
}

bool itemExists(const std::string& path)
{
    // Does not follow links, so a link whose target is missing still counts as existing, unlike in
    // fileExistsAtPath.
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The files and links in and below a folder (1 for any other item).
std::size_t countItems(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    // A folder that cannot be opened also counts as one item.
    if (!folder)
        return 1;
    std::size_t count = 0;
    while (auto* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            count += entry->d_type == DT_DIR ? countItems(path + "/" + name) : 1;
    }
    closedir(folder);
    return count;
}

// Whether the destination's folder is the source folder or lies inside it (a copy would never end).
bool isInside(const std::string& destination, const std::string& source)
{
    char sourceReal[PATH_MAX], parentReal[PATH_MAX];
    struct stat info;
    // Compares real paths, so links and ".." cannot hide that one folder lies in the other. The
    // destination does not exist yet, so its parent is resolved instead. If a path does not
    // resolve the answer is false, and the copy itself reports the problem.
    if (lstat(source.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !realpath(source.c_str(), sourceReal)
        || !realpath(parentOf(destination).c_str(), parentReal))
        return false;
    std::string folder = sourceReal, parent = parentReal;
    // The added slash keeps "/a/bc" from counting as inside "/a/b", while "/a/b/c" does. The root
    // needs its own test, because "//" is no prefix of a real path.
    return parent == folder || parent.rfind(folder + "/", 0) == 0 || folder == "/";
}

std::string homeOrTilde(bool expandTilde) { return expandTilde ? PlatformPaths::homeDirectory() : "~"; }

} // namespace

std::vector<std::string> NSSearchPathForDirectoriesInDomains(
    NSSearchPathDirectory directory, NSSearchPathDomainMask, bool expandTilde)
{
    std::string library = PlatformPaths::libraryDirectory();
    if (!expandTilde) {
        auto home = PlatformPaths::homeDirectory();
        // The slash makes sure that whole path parts match: with home "/h/a", "/h/a/Library"
        // becomes "~/Library" but "/h/ab/Library" stays as it is.
        if (library.rfind(home + "/", 0) == 0)
            library = "~" + library.substr(home.size());
    }
    switch (directory) {
    case NSSearchPathDirectory::Document:
        return { homeOrTilde(expandTilde) + "/Documents" };
    case NSSearchPathDirectory::Library:
        return { library };
    case NSSearchPathDirectory::Caches:
        return { library + "/Caches" };
    case NSSearchPathDirectory::ApplicationSupport:
        return { library + "/Application Support" };
    case NSSearchPathDirectory::ApplicationScripts: {
        auto identifier = NSBundle::mainBundle()->bundleIdentifier();
        // Without an identifier there is no folder to name; URLForDirectory turns the empty list
        // into an error.
        if (!identifier || identifier->empty())
            return {};
        return { library + "/Application Scripts/" + *identifier };
    }
    }
    return {};
}

std::shared_ptr<NSFileManager> NSFileManager::defaultManager()
{
    // Created at the first call and shared by all callers; the language makes this initialization
    // happen once even with several threads.
    static auto shared = std::make_shared<NSFileManager>();
    return shared;
}

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const
{
    struct stat info;
    // stat follows links, so a link to a folder counts as a folder and a link without a target as
    // missing. `isDirectory` is written in every case, so callers need not set it beforehand.
    if (path.empty() || stat(path.c_str(), &info) != 0) {
        if (isDirectory)
            *isDirectory = false;
        return false;
    }
    if (isDirectory)
        *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

// Creates missing parents by calling itself from the nearest missing folder upward, then makes the
// last one. With intermediate folders allowed, a folder that already exists is a success;
// otherwise it is an EEXIST error.
bool NSFileManager::createDirectoryAtPath(
    const std::string& path, bool withIntermediateDirectories, const Dictionary& attributes, NSError* error) const
{
    if (path.empty()) {
        fail(error, ENOENT, "Cannot create a folder without a path");
        return false;
    }
    auto mode = permissionsFrom(attributes);
    if (withIntermediateDirectories) {
        bool isDirectory = false;
        if (fileExistsAtPath(path, &isDirectory)) {
            if (isDirectory)
                return true;
            fail(error, EEXIST, "Cannot create the folder " + path);
            return false;
        }
        auto parent = parentOf(path);
        // The parent of "/" is "/" itself, which the first test uses to end the recursion. Parents
        // are made with empty attributes, so the requested permissions go to the last folder
        // alone.
        if (parent != path && !fileExistsAtPath(parent) && !createDirectoryAtPath(parent, true, {}, error))
            return false;
    }
    if (mkdir(path.c_str(), 0777) != 0) {
        if (errno == EEXIST && withIntermediateDirectories && fileExistsAtPath(path))
            return true; // created concurrently
        fail(error, errno, "Cannot create the folder " + path);
        return false;
    }
    // mkdir reduces its mode by the umask, so the requested bits are set separately: 0777 under
    // umask 022 would otherwise become 0755.
    if (mode && chmod(path.c_str(), *mode) != 0) {
        fail(error, errno, "Cannot set the permissions of " + path);
        return false;
    }
    return true;
}

// Writes the contents to a temporary file and renames it over the path. Unlike a copy or a move,
// this replaces an existing file, and a reader sees either the old contents or the new.
bool NSFileManager::createFileAtPath(
    const std::string& path, const Data& contents, const Dictionary& attributes, NSError* error) const
{
    // For "d/f" this gives "d/.f.tmp-", the process number and six characters that mkostemp fills
    // in. For a path without a slash, npos + 1 is 0 and the whole path is the name.
    auto temporary
        = parentOf(path) + fmt::format("/.{}.tmp-{}-XXXXXX", path.substr(path.find_last_of('/') + 1), getpid());
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        fail(error, errno, "Cannot create " + path);
        return false;
    }
    // The umask can be read only by setting it, so the second call puts the old value back at
    // once.
    mode_t mask = umask(0);
    umask(mask);
    // mkostemp creates the file for its owner alone, so the usual mode is worked out here: 0666
    // under umask 022 gives 0644.
    auto mode = permissionsFrom(attributes).value_or(0666 & ~mask);
    bool ok = writeAll(fd, contents.data(), contents.size()) && fchmod(fd, mode) == 0;
    // Kept before close and unlink, which may change errno.
    int savedErrno = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        fail(error, savedErrno, "Cannot create " + path);
    }
    return ok;
}

std::optional<Data> NSFileManager::contentsAtPath(const std::string& path) const
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    // Opening a folder for reading succeeds, so folders are turned away here. The check uses the
    // open descriptor and so concerns the very file that is read.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return std::nullopt;
    }
    Data bytes;
    std::uint8_t buffer[1 << 16];
    // Reads to the end rather than trusting the reported size, which may be 0 for generated files
    // such as those in /proc, or change while reading.
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return bytes;
}

std::optional<std::vector<std::string>> NSFileManager::contentsOfDirectoryAtPath(
    const std::string& path, NSError* error) const
{
    DIR* folder = opendir(path.c_str());
    if (!folder) {
        fail(error, errno, "Cannot read the folder " + path);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (auto* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    closedir(folder);
    // readdir promises no order. Sorting by bytes gives a stable one, in which "B" comes before
    // "a".
    std::sort(names.begin(), names.end());
    return names;
}

bool NSFileManager::copyItemAtPath(const std::string& source, const std::string& destination, NSError* error) const
{
    // copyIntoPlace would also refuse an existing destination, but only after copying everything.
    if (itemExists(destination)) {
        fail(error, EEXIST, "Cannot copy " + source + " to " + destination);
        return false;
    }
    // Must come before the copy: the temporary folder would be made inside the source and then be
    // copied into itself.
    if (isInside(destination, source)) {
        fail(error, EINVAL, "Cannot copy " + source + " into itself");
        return false;
    }
    CopiedItems copied;
    return copyIntoPlace(source, destination, copied, error);
}

bool NSFileManager::moveItemAtPath(const std::string& source, const std::string& destination, NSError* error) const
{
    if (!itemExists(source)) {
        fail(error, ENOENT, "Cannot move " + source);
        return false;
    }
    // Never replacing holds even against a concurrent writer.
    int reason = renameNoReplace(source, destination);
    if (reason == 0)
        return true;
    // EXDEV means that the two paths lie on different file systems, the one case in which copying
    // can help.
    if (reason != EXDEV) {
        fail(error, reason, "Cannot move " + source + " to " + destination);
        return false;
    }
    if (itemExists(destination)) {
        fail(error, EEXIST, "Cannot move " + source + " to " + destination);
        return false;
    }
    if (isInside(destination, source)) {
        fail(error, EINVAL, "Cannot move " + source + " into itself");
        return false;
    }
    // Across file systems: the source stays whole until its copy is complete, and then only what was copied
    // and has not changed since goes; what was written or changed in the meantime stays where it is.
    CopiedItems copied;
    if (!copyIntoPlace(source, destination, copied, error))
        return false;
    // Children come before their folder in the list, so a folder is normally empty when its turn
    // comes. An item that changed is skipped, and its folders then stay too because rmdir fails on
    // them.
    for (auto& item : copied) {
        if (!isUnchanged(item))
            continue;
        if (item.type == S_IFDIR)
            rmdir(item.source.c_str()); // fails while something that was not copied is inside
        else
            unlink(item.source.c_str());
    }
    // The removals above are not checked one by one; whether the source is gone decides the
    // result.
    if (!itemExists(source))
        return true;
    if (error) {
        *error = { NSCocoaErrorDomain, kMoveLeftItemsInSource,
            fmt::format(
                "Moved {} to {}, but {} item(s) stayed in {}: written or changed during the move, or not removable",
                source, destination, countItems(source), source) };
    }
    // Unlike the other failures, this one leaves a complete copy at the destination, so a caller
    // must not take false to mean that nothing was moved.
    return false;
}

bool NSFileManager::removeItemAtPath(const std::string& path, NSError* error) const
{
    if (path.empty()) {
        fail(error, ENOENT, "Cannot remove an item without a path");
        return false;
    }
    return removeTree(path, error);
}

bool NSFileManager::linkItemAtPath(const std::string& source, const std::string& destination, NSError* error) const
{
    struct stat info;
    if (lstat(source.c_str(), &info) != 0) {
        fail(error, errno, "Cannot link " + source);
        return false;
    }
    // Folders cannot have hard links, so a folder is copied instead and later changes to one side
    // do not show in the other. For other items both names share the same contents.
    if (S_ISDIR(info.st_mode))
        return copyItemAtPath(source, destination, error);
    if (link(source.c_str(), destination.c_str()) != 0) {
        fail(error, errno, "Cannot link " + source + " to " + destination);
        return false;
    }
    return true;
}

bool NSFileManager::createSymbolicLinkAtPath(
    const std::string& path, const std::string& destination, NSError* error) const
{
    // The arguments swap places: `path` is the new link and `destination` the text it holds. That
    // text is stored as given, and its target need not exist.
    if (symlink(destination.c_str(), path.c_str()) != 0) {
        fail(error, errno, "Cannot create the link " + path);
        return false;
    }
    return true;
}

std::optional<std::string> NSFileManager::destinationOfSymbolicLinkAtPath(const std::string& path, NSError* error) const
{
    std::string target(PATH_MAX, '\0');
    ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
        fail(error, errno, "Cannot read the link " + path);
        return std::nullopt;
    }
    // readlink returns a length and adds no zero byte. The text is returned as stored, so a
    // relative target counts from the link's folder and not from the working directory.
    target.resize(static_cast<size_t>(length));
    return target;
}

std::optional<Dictionary> NSFileManager::attributesOfItemAtPath(const std::string& path, NSError* error) const
{
    struct statx info;
    // statx is used because plain stat has no birth time. A link is described itself, not its
    // target.
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        fail(error, errno, "Cannot read the attributes of " + path);
        return std::nullopt;
    }
    Dictionary attributes;
    const char* type = NSFileTypeUnknown;
    if (S_ISREG(info.stx_mode))
        type = NSFileTypeRegular;
    else if (S_ISDIR(info.stx_mode))
        type = NSFileTypeDirectory;
    else if (S_ISLNK(info.stx_mode))
        type = NSFileTypeSymbolicLink;
    attributes[NSFileType] = type;
    attributes[NSFileSize] = static_cast<std::uint64_t>(info.stx_size);
    attributes[NSFilePosixPermissions] = static_cast<std::int64_t>(info.stx_mode & 07777);
    attributes[NSFileOwnerAccountID] = static_cast<std::uint64_t>(info.stx_uid);
    attributes[NSFileReferenceCount] = static_cast<std::uint64_t>(info.stx_nlink);
    auto toDate = [](const struct statx_timestamp& t) {
        return Date::fromUnixTime(static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9);
    };
    Date modified = toDate(info.stx_mtime);
    attributes[NSFileModificationDate] = modified;
    // A creation date set through the Finder metadata wins; then the file system's birth time.
    Date created = (info.stx_mask & STATX_BTIME) ? toDate(info.stx_btime) : modified;
    // Finder metadata is not consulted for links, so the result for a link has no
    // NSFileExtensionHidden entry.
    if (!S_ISLNK(info.stx_mode)) {
        // The value is an optional within an optional, and both levels must be filled before the
        // date is taken.
        if (auto stored = FinderMetadata::creationDate(path); stored && *stored)
            created = **stored;
        if (auto hidden = FinderMetadata::isExtensionHidden(path))
            attributes[NSFileExtensionHidden] = *hidden;
        else
            attributes[NSFileExtensionHidden] = false;
    }
    attributes[NSFileCreationDate] = created;
    return attributes;
}

// Applies permissions, modification date, creation date and extension flag in this order and
// ignores other keys. The first failure ends the call, and the attributes set before it stay
// changed.
bool NSFileManager::setAttributes(const Dictionary& attributes, const std::string& path, NSError* error) const
{
    if (attributes.count(NSFilePosixPermissions)) {
        // The key is present here, so an empty result means a bad value, which is an error instead
        // of being passed over.
        auto mode = permissionsFrom(attributes);
        if (!mode) {
            fail(error, EINVAL, "Invalid permissions for " + path);
            return false;
        }
        if (chmod(path.c_str(), *mode) != 0) {
            fail(error, errno, "Cannot set the permissions of " + path);
            return false;
        }
    }
    if (auto it = attributes.find(NSFileModificationDate); it != attributes.end()) {
        auto* date = it->second.date();
        if (!date) {
            fail(error, EINVAL, "Invalid modification date for " + path);
            return false;
        }
        // UTIME_OMIT leaves the access time as it is; only the second entry, the modification
        // time, is set.
        struct timespec times[2] = { { 0, UTIME_OMIT }, timespecOf(*date) };
        if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) {
            fail(error, errno, "Cannot set the modification date of " + path);
            return false;
        }
    }
    if (auto it = attributes.find(NSFileCreationDate); it != attributes.end()) {
        auto* date = it->second.date();
        if (!date) {
            fail(error, EINVAL, "Invalid creation date for " + path);
            return false;
        }
        if (!FinderMetadata::setCreationDate(path, *date, error))
            return false;
    }
    if (auto it = attributes.find(NSFileExtensionHidden); it != attributes.end()) {
        auto hidden = it->second.toBool();
        if (!hidden) {
            fail(error, EINVAL, "Invalid extension flag for " + path);
            return false;
        }
        if (!FinderMetadata::setExtensionHidden(path, *hidden, error))
            return false;
    }
    return true;
}

std::string NSFileManager::displayNameAtPath(const std::string& path) const
{
    std::string_view trimmed = path;
    // Drops trailing slashes so that "/a/b/" shows as "b", but keeps the last character so that
    // "/" stays "/".
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.remove_suffix(1);
    auto slash = trimmed.rfind('/');
    std::string name(slash == std::string_view::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1));
    if (FinderMetadata::isExtensionHidden(path).value_or(false)) {
        auto dot = name.rfind('.');
        // Cuts at the last dot only, so "a.tar.gz" becomes "a.tar". A dot in first place does not
        // begin an extension: ".profile" stays whole.
        if (dot != std::string::npos && dot > 0)
            name.erase(dot);
    }
    // A colon in the stored name stands for a slash in the name shown, following the platform's
    // convention: "1:2" shows as "1/2".
    std::replace(name.begin(), name.end(), ':', '/');
    return name;
}

bool NSFileManager::isReadableFileAtPath(const std::string& path) const { return access(path.c_str(), R_OK) == 0; }

bool NSFileManager::isWritableFileAtPath(const std::string& path) const { return access(path.c_str(), W_OK) == 0; }

bool NSFileManager::isExecutableFileAtPath(const std::string& path) const { return access(path.c_str(), X_OK) == 0; }

bool NSFileManager::isDeletableFileAtPath(const std::string& path) const
{
    struct stat item;
    if (lstat(path.c_str(), &item) != 0)
        return false;
    // Deleting changes the folder and not the item, so write and search permission on the parent
    // decides, whatever the item's own mode.
    auto parent = parentOf(path);
    struct stat folder;
    if (stat(parent.c_str(), &folder) != 0 || access(parent.c_str(), W_OK | X_OK) != 0)
        return false;
    // In a sticky folder such as /tmp, write permission is not enough: the user must own the item
    // or the folder, or be root.
    if (folder.st_mode & S_ISVTX) {
        uid_t me = geteuid();
        return me == 0 || item.st_uid == me || folder.st_uid == me;
    }
    return true;
}

std::string NSFileManager::temporaryDirectory() const
{
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. Trailing slashes are then removed so that callers can add
    // "/name", though a lone "/" is kept.
    std::string path = tmp && *tmp ? tmp : "/tmp";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> NSFileManager::URLsForDirectory(
    NSSearchPathDirectory directory, NSSearchPathDomainMask domain) const
{
    return NSSearchPathForDirectoriesInDomains(directory, domain, true);
}

std::shared_ptr<NSURL> NSFileManager::URLForDirectory(
    NSSearchPathDirectory directory, NSSearchPathDomainMask domain, bool create, NSError* error) const
{
    auto paths = URLsForDirectory(directory, domain);
    if (paths.empty()) {
        if (error)
            *error = { "NSCocoaErrorDomain", 4, "The requested folder is not available." };
        return nullptr;
    }
    // The folder is created only on request and when missing, together with its parents; a failure
    // there has already filled in `error`. Without `create`, the returned URL may name a folder
    // that does not exist.
    if (create && !fileExistsAtPath(paths.front()) && !createDirectoryAtPath(paths.front(), true, {}, error))
        return nullptr;
    return NSURL::fileURLWithPath(paths.front(), true);
}

std::optional<std::string> NSFileManager::containerURLForSecurityApplicationGroupIdentifier(
    const std::string& group) const
{
    return containerPathForApplicationGroup(group);
}
