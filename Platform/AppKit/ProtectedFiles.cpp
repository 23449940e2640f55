/*
 * Opens files while imitating the system's privacy guard. For a path in a guarded place the
 * session is asked for the permission first, and without a grant the call fails before the file is
 * touched.
 */
#include "ProtectedFiles.h"

#include "PlatformPaths.h"
#include "Session.h"

#include <cerrno>
#include <fcntl.h>

namespace {

bool isInside(const std::string& path, const std::string& place)
{
    if (path.size() < place.size() || path.compare(0, place.size(), place) != 0)
        return false;
    // The match must end at a path separator, so /Library/SafariOld is not inside /Library/Safari.
    return path.size() == place.size() || path[place.size()] == '/';
}

// A failed request, or a reply that is no boolean, counts as not granted.
bool fullDiskAccessGranted()
{
    auto result = Session::request("permission", { { "kind", Value("fullDiskAccess") } });
    return result.ok() && result.value.toBool().value_or(false);
}

} // namespace

bool isFullDiskAccessProtectedPath(const std::string& path, const std::string& userLibrary)
{
    auto system = PlatformPaths::systemLibraryDirectory();
    return isInside(path, userLibrary + "/Safari") || isInside(path, system + "/Application Support/com.apple.TCC")
        || isInside(path, system + "/Preferences/com.apple.TimeMachine.plist");
}

int openProtectedFile(const std::string& path, int flags, const std::string& home)
{
    auto userLibrary = home.empty() ? PlatformPaths::libraryDirectory() : PlatformPaths::libraryDirectoryOfHome(home);
    if (isFullDiskAccessProtectedPath(path, userLibrary) && !fullDiskAccessGranted()) {
        errno = EPERM;
        return -1;
    }
    return ::open(path.c_str(), flags | O_CLOEXEC);
}
