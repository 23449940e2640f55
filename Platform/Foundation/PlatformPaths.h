#pragma once

#include <optional>
#include <string>
#include <vector>

// Where the platform's well-known places are on this machine. Every location can be overridden by an
// environment variable, read at each call, so tests can point them at temporary folders.
//
//   home directory           HOME
//   Library folder           PLATFORM_LIBRARY_DIR, else $XDG_DATA_HOME/Library, else ~/.local/share/Library
//   Library/Preferences      inside the Library folder
//   Library/Group Containers inside the Library folder
//   system Library folder    PLATFORM_SYSTEM_LIBRARY_DIR, else /Library
//   platform resources       PLATFORM_RESOURCES_DIR, else the folder the build staged them in (the generic
//                            file icons)
//   applications folders     PLATFORM_APPLICATIONS_DIRS (":"-separated), else $XDG_DATA_HOME/Applications
//   volumes root             PLATFORM_VOLUMES_DIR, else /media/<login>
//   runtime folder           PLATFORM_RUNTIME_DIR, else $XDG_RUNTIME_DIR, else /tmp/platform-<uid>
namespace PlatformPaths {

std::string homeDirectory();
std::string userName();
std::string libraryDirectory();
std::string preferencesDirectory();
std::string groupContainersDirectory();
// The Library folder of a user's home folder: the Library folder above for this user's home (or whenever
// PLATFORM_LIBRARY_DIR is set), else <home>/.local/share/Library.
std::string libraryDirectoryOfHome(const std::string& home);
std::string systemLibraryDirectory();
std::string resourcesDirectory();
std::vector<std::string> applicationsDirectories();
std::string volumesRoot();
std::string runtimeDirectory();
// The runtime folder once it may be trusted with the session's socket, made (0700) when missing: a folder owned
// by this user; the /tmp fallback must also be a real folder (no link) that no one else may enter (mode 0700),
// since another local user can make that predictable name first. nullopt with the reason in `error` otherwise.
std::optional<std::string> trustedRuntimeDirectory(std::string* error);

// Creates the folder and its missing parents with the given mode; false when that fails.
bool createDirectories(const std::string& path, unsigned mode = 0700);

} // namespace PlatformPaths
