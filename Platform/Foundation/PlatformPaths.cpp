/*
 * Builds each location from environment variables and falls back to the account database or fixed
 * paths, keeping nothing between calls. The Library, Preferences, group container and default
 * applications folders all derive from the data home, which itself rests on the home directory, so
 * changing one of those moves everything below it. Most functions only compose text;
 * createDirectories and trustedRuntimeDirectory also touch the disk.
 */
#include "PlatformPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fmt/format.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so callers fall back in both cases.
    return value ? value : "";
}

std::string dataHome()
{
    auto xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty())
        return xdg;
    return PlatformPaths::homeDirectory() + "/.local/share";
}

} // namespace

namespace PlatformPaths {

std::string homeDirectory()
{
    auto home = environment("HOME");
    if (!home.empty())
        return home;
    if (auto* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string userName()
{
    if (auto* entry = getpwuid(getuid()); entry && entry->pw_name)
        return entry->pw_name;
    auto user = environment("USER");
    return user.empty() ? std::to_string(getuid()) : user;
}

std::string libraryDirectory()
{
    auto overridden = environment("PLATFORM_LIBRARY_DIR");
    return overridden.empty() ? dataHome() + "/Library" : overridden;
}

std::string libraryDirectoryOfHome(const std::string& home)
{
    // XDG_DATA_HOME describes this user's session, so another user's home gets the default layout
    // instead. The homes are compared as text: only the exact spelling homeDirectory() returns
    // counts as this user's.
    if (!environment("PLATFORM_LIBRARY_DIR").empty() || home == homeDirectory())
        return libraryDirectory();
    return home + "/.local/share/Library";
}

std::string systemLibraryDirectory()
{
    auto overridden = environment("PLATFORM_SYSTEM_LIBRARY_DIR");
    return overridden.empty() ? "/Library" : overridden;
}

std::string resourcesDirectory()
{
    auto overridden = environment("PLATFORM_RESOURCES_DIR");
    if (!overridden.empty())
        return overridden;
#ifdef PLATFORM_RESOURCES_BUILD_DIR
    return PLATFORM_RESOURCES_BUILD_DIR;
#else
    return "";
#endif
}

std::string preferencesDirectory() { return libraryDirectory() + "/Preferences"; }

std::string groupContainersDirectory() { return libraryDirectory() + "/Group Containers"; }

std::vector<std::string> applicationsDirectories()
{
    auto overridden = environment("PLATFORM_APPLICATIONS_DIRS");
    if (overridden.empty())
        return { dataHome() + "/Applications" };
    std::vector<std::string> folders;
    size_t start = 0;
    // Empty parts are skipped: "/a::/b" gives "/a" (0 to 2), nothing at 3, then "/b" (4 to 6), and
    // start 7 ends the loop. A list of separators alone gives no folders, not the default one.
    while (start <= overridden.size()) {
        size_t end = overridden.find(':', start);
        if (end == std::string::npos)
            end = overridden.size();
        if (end > start)
            folders.push_back(overridden.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string volumesRoot()
{
    auto overridden = environment("PLATFORM_VOLUMES_DIR");
    return overridden.empty() ? "/media/" + userName() : overridden;
}

std::string runtimeDirectory()
{
    auto overridden = environment("PLATFORM_RUNTIME_DIR");
    if (!overridden.empty())
        return overridden;
    auto xdg = environment("XDG_RUNTIME_DIR");
    return xdg.empty() ? "/tmp/platform-" + std::to_string(getuid()) : xdg;
}

std::optional<std::string> trustedRuntimeDirectory(std::string* error)
{
    auto folder = runtimeDirectory();
    // Must test the same variables as runtimeDirectory(), since the stricter checks below apply
    // only to the /tmp path.
    bool fallback = environment("PLATFORM_RUNTIME_DIR").empty() && environment("XDG_RUNTIME_DIR").empty();
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (error)
            *error = "the runtime folder " + folder + " " + reason;
        return std::nullopt;
    };
    // The fallback's parent is shared: only the folder itself is made there, never a path through a link.
    if (fallback)
        mkdir(folder.c_str(), 0700);
    else if (!createDirectories(folder, 0700))
        return fail("cannot be made: " + std::string(std::strerror(errno)));
    struct stat info { };
    // mkdir's result is ignored for the fallback because the folder may already exist; these
    // checks decide. lstat describes a link itself, so a link in /tmp fails the folder test, while
    // a configured path may be a link.
    if ((fallback ? lstat(folder.c_str(), &info) : stat(folder.c_str(), &info)) != 0)
        return fail("cannot be made: " + std::string(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return fail("is not a folder");
    if (info.st_uid != getuid())
        return fail("belongs to uid " + std::to_string(info.st_uid) + ", not to this user");
    // Any group or other bit refuses the folder: 0755 & 077 leaves 055, while 0700 leaves 0.
    if (fallback && (info.st_mode & 077) != 0)
        return fail(
            fmt::format("is open to other users (mode {:04o}); it must be private (0700)", info.st_mode & 07777));
    return folder;
}

bool createDirectories(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    struct stat info { };
    if (stat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    auto slash = path.find_last_of('/');
    // Parents are made first: "/a/b/c" recurses to "/a/b", then "/a", where the slash at 0 stops
    // it. A relative name without a slash has no parent to make.
    if (slash != std::string::npos && slash > 0 && !createDirectories(path.substr(0, slash), mode))
        return false;
    // EEXIST is accepted because another process may have made the folder since the first stat;
    // the second stat confirms that it is a folder and not a file.
    if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    return false;
}

} // namespace PlatformPaths
