/*
 * Maps a group name to its folder, creating it on demand; names that could alter the path are
 * refused before anything touches the disk.
 */
#include "GroupContainer.h"

#include "PlatformPaths.h"

std::optional<std::string> containerPathForApplicationGroup(const std::string& group)
{
    if (group.empty() || group == "." || group.find('/') != std::string::npos || group.find("..") != std::string::npos
        || group.find('\0') != std::string::npos)
        return std::nullopt;
    auto path = PlatformPaths::groupContainersDirectory() + "/" + group;
    if (!PlatformPaths::createDirectories(path, 0700))
        return std::nullopt;
    return path;
}
