#pragma once

#include <string>
#include <vector>

// Tells whether anything changed in the applications folders since they were last read, so their bundle
// list can be kept between lookups. inotify watches on the folders, on each bundle and on its Contents
// folder report bundles installed, removed, renamed or given a new Info.plist. Without inotify, or with a
// folder that cannot be watched (one that does not exist yet), every check reports a change.
// A reader calls restart, then watchFolder before listing a folder and watchBundle before reading a bundle,
// so a change made while it reads is reported to the next check.
class ApplicationFolderWatch {
public:
    ApplicationFolderWatch() = default;
    ~ApplicationFolderWatch();
    ApplicationFolderWatch(const ApplicationFolderWatch&) = delete;
    ApplicationFolderWatch& operator=(const ApplicationFolderWatch&) = delete;

    // True when these are the folders last read, all of them watched, and nothing changed since.
    bool unchanged(const std::vector<std::string>& folders);
    // Drops the old watches and what they reported, for reading these folders afresh.
    void restart(const std::vector<std::string>& folders);
    void watchFolder(const std::string& folder);
    void watchBundle(const std::string& bundle);

private:
    bool watch(const std::string& path);

    std::vector<std::string> m_folders;
    int m_fd { -1 };
    bool m_complete { false };
};
