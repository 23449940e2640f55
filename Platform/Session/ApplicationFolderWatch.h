#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Tells whether anything changed in the applications folders since they were last read, so their bundle
// list can be kept between lookups. inotify watches on the folders, on each bundle and on its Contents
// folder report bundles installed, removed, renamed or given a new Info.plist. Without inotify, or with a
// folder that cannot be watched (one that does not exist yet), every check reports a change.
class ApplicationFolderWatch {
public:
    ApplicationFolderWatch() = default;
    ~ApplicationFolderWatch();
    ApplicationFolderWatch(const ApplicationFolderWatch&) = delete;
    ApplicationFolderWatch& operator=(const ApplicationFolderWatch&) = delete;

    // True when these are the folders last read, all of them watched, and nothing changed since.
    bool unchanged(const std::vector<std::string>& folders);
    // Drops the old watches and what they reported, then watches each folder before listing it and each
    // bundle found there, so a change made from now on is reported to the next check. Answers the bundles
    // (".app" folders): the folders in order, the bundles of one by name.
    std::vector<std::filesystem::path> watchBundles(const std::vector<std::string>& folders);

private:
    void restart(const std::vector<std::string>& folders);
    bool watch(const std::string& path);
    void watchFolder(const std::string& folder);
    void watchBundle(const std::string& bundle);

    std::vector<std::string> m_folders;
    int m_fd { -1 };
    bool m_complete { false };
};
