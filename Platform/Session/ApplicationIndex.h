#pragma once

#include <string>
#include <vector>

// An application bundle found in the applications folders, as its Info.plist describes it.
struct InstalledApplication {
    std::string bundleIdentifier;
    std::string name;
    std::string version;
    std::string bundlePath;
    std::string executablePath;
    std::vector<std::string> urlSchemes;
};

// The application bundles of the applications folders, in folder order and by path within a folder. The
// list is read once and kept; inotify watches on the folders, on each bundle and on its Contents folder
// mark it stale, so a bundle installed, removed, renamed or given a new Info.plist is seen by the next
// lookup. Without inotify (or with a folder that cannot be watched, such as one that does not exist yet)
// every lookup reads the folders again.
class ApplicationIndex {
public:
    ApplicationIndex() = default;
    ~ApplicationIndex();
    ApplicationIndex(const ApplicationIndex&) = delete;
    ApplicationIndex& operator=(const ApplicationIndex&) = delete;

    // The bundles of these folders now.
    const std::vector<InstalledApplication>& applications(const std::vector<std::string>& folders);

private:
    bool current(const std::vector<std::string>& folders);
    void rescan(const std::vector<std::string>& folders);
    bool watch(const std::string& path);

    std::vector<std::string> m_folders;
    std::vector<InstalledApplication> m_applications;
    int m_watches { -1 };
    bool m_complete { false };
    bool m_scanned { false };
};
