/*
 * Stores per-file flags, an icon and a date as extended attributes, with large icons spilling into
 * a content-addressed folder. The public functions go through small attribute helpers that turn
 * errno into an NSError and treat a missing attribute as a normal result. An icon lives either
 * inline or behind a reference; customIcon looks inline first, so setCustomIcon clears whichever
 * form it did not write.
 */
#include "FinderMetadata.h"

#include "PlatformPaths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fmt/format.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr const char* kHidden = "user.finder.hidden";
constexpr const char* kExtensionHidden = "user.finder.extensionHidden";
constexpr const char* kIcon = "user.finder.icon";
constexpr const char* kIconReference = "user.finder.iconReference";
constexpr const char* kCreationDate = "user.finder.creationDate";

// Callers pass errno by value, so it is captured before the message string or the NSError is
// built. A null error pointer drops the report.
void fail(NSError* error, int errorNumber, const std::string& what)
{
    if (error)
        *error = NSError::posix(errorNumber, what);
}

// The attribute's bytes, an empty optional when absent, nullopt on failure.
std::optional<std::optional<std::string>> readAttribute(const std::string& path, const char* name, NSError* error)
{
    // The value can change between asking for its size and reading it, so the pair of calls
    // repeats until the buffer is large enough.
    for (;;) {
        // A zero size makes getxattr return the value's length without copying anything.
        ssize_t size = getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA)
                return std::optional<std::string> {};
            fail(error, errno, "Cannot read metadata of " + path);
            return std::nullopt;
        }
        std::string bytes(static_cast<size_t>(size), '\0');
        ssize_t read = getxattr(path.c_str(), name, bytes.data(), bytes.size());
        if (read < 0 && errno == ERANGE)
            continue; // grew in between
        if (read < 0) {
            fail(error, errno, "Cannot read metadata of " + path);
            return std::nullopt;
        }
        // The value may have shrunk since the size query; cutting to the count read drops the
        // leftover zero bytes.
        bytes.resize(static_cast<size_t>(read));
        return std::optional<std::string> { std::move(bytes) };
    }
}

bool writeAttribute(const std::string& path, const char* name, const void* bytes, size_t size, NSError* error)
{
    if (setxattr(path.c_str(), name, bytes, size, 0) == 0)
        return true;
    fail(error, errno, "Cannot write metadata of " + path);
    return false;
}

// Removing an absent attribute counts as success, so clearing twice is harmless.
bool removeAttribute(const std::string& path, const char* name, NSError* error)
{
    if (removexattr(path.c_str(), name) == 0 || errno == ENODATA)
        return true;
    fail(error, errno, "Cannot write metadata of " + path);
    return false;
}

// Only the exact text "1" reads as true. Absent, "0" and any other content give false, while
// nullopt is kept for a failed read.
std::optional<bool> readFlag(const std::string& path, const char* name, NSError* error)
{
    auto value = readAttribute(path, name, error);
    if (!value)
        return std::nullopt;
    return value->has_value() && **value == "1";
}

bool writeFlag(const std::string& path, const char* name, bool on, NSError* error)
{
    // Clearing also goes through setxattr, so an unsupported file system reports its error either way.
    return writeAttribute(path, name, on ? "1" : "0", 1, error);
}

std::string iconStoreDirectory() { return PlatformPaths::libraryDirectory() + "/Caches/FinderIcons"; }

// The name must be 64 lowercase hex digits, the form storeIcon produces. The value comes from the
// file's attribute and is joined to the store path, so slashes and dots must not get through.
bool isSafeReference(const std::string& name)
{
    if (name.size() != 2 * SHA256_DIGEST_LENGTH)
        return false;
    for (char c : name) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Files the icon under the hash of its bytes and returns that name, so equal icons share one file.
// The bytes go to a temporary file that is renamed into place, which keeps a half-written icon
// from appearing under the final name.
std::optional<std::string> storeIcon(const Data& icon, NSError* error)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(icon.data(), icon.size(), digest);
    std::string name;
    // Two digits per byte, zero padded: 0x0a becomes "0a". Without the padding the name could fall
    // short of 64 characters and isSafeReference would reject it.
    for (unsigned char byte : digest)
        name += fmt::format("{:02x}", byte);
    auto folder = iconStoreDirectory();
    if (!PlatformPaths::createDirectories(folder)) {
        fail(error, errno, "Cannot create the icon store " + folder);
        return std::nullopt;
    }
    auto target = folder + "/" + name;
    // The name is derived from the content, so an existing file already stands for this icon and
    // is not rewritten.
    if (access(target.c_str(), F_OK) == 0)
        return name;
    // The process id keeps two processes storing the same icon from writing to one temporary file.
    auto temporary = target + fmt::format(".tmp-{}", getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(error, errno, "Cannot write the icon store " + folder);
        return std::nullopt;
    }
    size_t done = 0;
    // write may accept fewer bytes than asked, so done advances by the count taken; an interrupted
    // call is simply retried.
    while (done < icon.size()) {
        ssize_t n = write(fd, icon.data() + done, icon.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // close and unlink can overwrite errno, so the cause is saved first.
            int saved = errno;
            close(fd);
            unlink(temporary.c_str());
            fail(error, saved, "Cannot write the icon store " + folder);
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the final name is not given to contents that
    // failed to reach the disk.
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), target.c_str()) != 0) {
        int saved = errno;
        unlink(temporary.c_str());
        fail(error, saved, "Cannot write the icon store " + folder);
        return std::nullopt;
    }
    return name;
}

} // namespace

namespace FinderMetadata {

std::optional<bool> isHidden(const std::string& path, NSError* error) { return readFlag(path, kHidden, error); }

bool setHidden(const std::string& path, bool hidden, NSError* error) { return writeFlag(path, kHidden, hidden, error); }

std::optional<bool> isExtensionHidden(const std::string& path, NSError* error)
{
    return readFlag(path, kExtensionHidden, error);
}

bool setExtensionHidden(const std::string& path, bool hidden, NSError* error)
{
    return writeFlag(path, kExtensionHidden, hidden, error);
}

// Three outcomes: nullopt for a failed attribute read, an empty inner optional for no icon, or the
// bytes. A malformed reference or a store file that cannot be opened counts as no icon, since the
// store is a cache that may be emptied.
std::optional<std::optional<Data>> customIcon(const std::string& path, NSError* error)
{
    auto inlineIcon = readAttribute(path, kIcon, error);
    if (!inlineIcon)
        return std::nullopt;
    if (inlineIcon->has_value())
        return std::optional<Data> { Data((*inlineIcon)->begin(), (*inlineIcon)->end()) };
    auto reference = readAttribute(path, kIconReference, error);
    if (!reference)
        return std::nullopt;
    if (!reference->has_value() || !isSafeReference(**reference))
        return std::optional<Data> {};
    FILE* file = std::fopen((iconStoreDirectory() + "/" + **reference).c_str(), "rb");
    if (!file)
        return std::optional<Data> {};
    Data bytes;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return std::optional<Data> { std::move(bytes) };
}

bool setCustomIcon(const std::string& path, const std::optional<Data>& icon, NSError* error)
{
    if (!icon || icon->empty()) {
        // Probe support first, so that removing on an unsupported file system is an error as well.
        if (!readAttribute(path, kIcon, error))
            return false;
        return removeAttribute(path, kIcon, error) && removeAttribute(path, kIconReference, error);
    }
    // Calls setxattr directly because errno decides what follows: lack of space leads to the icon
    // store, other errors are reported.
    if (setxattr(path.c_str(), kIcon, icon->data(), icon->size(), 0) == 0)
        return removeAttribute(path, kIconReference, error);
    if (errno != ENOSPC && errno != E2BIG) {
        fail(error, errno, "Cannot write metadata of " + path);
        return false;
    }
    auto name = storeIcon(*icon, error);
    if (!name)
        return false;
    // The reference is written before the inline icon is removed. If that write fails, the old
    // inline icon stays; if the old one were left after success, customIcon would keep returning
    // it instead of the new icon.
    return writeAttribute(path, kIconReference, name->data(), name->size(), error)
        && removeAttribute(path, kIcon, error);
}

std::optional<std::optional<Date>> creationDate(const std::string& path, NSError* error)
{
    auto value = readAttribute(path, kCreationDate, error);
    if (!value)
        return std::nullopt;
    if (!value->has_value())
        return std::optional<Date> {};
    char* end = nullptr;
    double seconds = std::strtod((*value)->c_str(), &end);
    // strtod leaves end at the start when it finds no number, and such text is treated as no date
    // rather than an error.
    if (end == (*value)->c_str())
        return std::optional<Date> {};
    return std::optional<Date> { Date::fromUnixTime(seconds) };
}

bool setCreationDate(const std::string& path, Date date, NSError* error)
{
    // Seconds since 1970 as decimal text with six places, so 1.5 is stored as "1.500000" and
    // creationDate parses it back.
    auto text = fmt::format("{:.6f}", date.timeIntervalSince1970());
    return writeAttribute(path, kCreationDate, text.data(), text.size(), error);
}

} // namespace FinderMetadata
