#include "ApplicationFolderWatch.h"

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Every change below a watched folder that can alter the bundle list: entries added, removed or renamed,
// files written, and the folder itself removed or moved.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
    | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

ApplicationFolderWatch::~ApplicationFolderWatch()
{
    if (m_fd >= 0)
        close(m_fd);
}

bool ApplicationFolderWatch::unchanged(const std::vector<std::string>& folders)
{
    if (!m_complete || m_fd < 0 || folders != m_folders)
        return false;
    alignas(inotify_event) char buffer[4096];
    auto length = read(m_fd, buffer, sizeof buffer);
    // Nothing to read is the only answer that keeps the list; any event, an overflow or an error drops it.
    return length < 0 && errno == EAGAIN;
}

void ApplicationFolderWatch::restart(const std::vector<std::string>& folders)
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_complete = m_fd >= 0;
    m_folders = folders;
}

bool ApplicationFolderWatch::watch(const std::string& path)
{
    return m_fd >= 0 && inotify_add_watch(m_fd, path.c_str(), kWatchedEvents) >= 0;
}

void ApplicationFolderWatch::watchFolder(const std::string& folder)
{
    if (!watch(folder))
        m_complete = false;
}

void ApplicationFolderWatch::watchBundle(const std::string& bundle)
{
    // The bundle's own folder sees Contents made or replaced; Contents sees Info.plist written. A bundle
    // without Contents yet is covered by its own watch.
    if (!watch(bundle) || (!watch(bundle + "/Contents") && errno != ENOENT && errno != ENOTDIR))
        m_complete = false;
}

std::vector<std::filesystem::path> ApplicationFolderWatch::watchBundles(const std::vector<std::string>& folders)
{
    restart(folders);
    std::vector<std::filesystem::path> all;
    for (auto& folder : folders) {
        watchFolder(folder);
        std::error_code error;
        std::vector<std::filesystem::path> bundles;
        for (auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".app" && entry.is_directory(error))
                bundles.push_back(entry.path());
        }
        std::sort(bundles.begin(), bundles.end());
        for (auto& bundle : bundles)
            watchBundle(bundle.string());
        all.insert(all.end(), bundles.begin(), bundles.end());
    }
    return all;
}
