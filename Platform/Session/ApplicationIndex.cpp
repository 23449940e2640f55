#include "ApplicationIndex.h"

#include "PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Every change below a watched folder that can alter the list: entries added, removed or renamed, files
// written, and the folder itself removed or moved.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY
    | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::optional<std::string> text(const Dictionary& dictionary, const std::string& key)
{
    auto found = dictionary.find(key);
    if (found == dictionary.end())
        return std::nullopt;
    return found->second.toString();
}

std::optional<InstalledApplication> readBundle(const std::filesystem::path& bundle)
{
    std::ifstream in(bundle / "Contents/Info.plist", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto info = PropertyList::decode(bytes);
    if (!info || !info->isDictionary())
        return std::nullopt;
    auto& dictionary = *info->dictionary();
    InstalledApplication application;
    application.bundleIdentifier = text(dictionary, "CFBundleIdentifier").value_or("");
    if (application.bundleIdentifier.empty())
        return std::nullopt;
    application.bundlePath = bundle.string();
    application.name = text(dictionary, "CFBundleName").value_or(bundle.stem().string());
    application.version = text(dictionary, "CFBundleShortVersionString").value_or("");
    auto executable = text(dictionary, "CFBundleExecutable").value_or("");
    // The executable is a file name inside Contents/MacOS, never a path elsewhere.
    if (!executable.empty() && executable.find('/') == std::string::npos && executable != ".." && executable != ".")
        application.executablePath = (bundle / "Contents/MacOS" / executable).string();
    if (auto* types = dictionary.count("CFBundleURLTypes") ? dictionary.at("CFBundleURLTypes").array() : nullptr) {
        for (auto& type : *types) {
            auto* schemes = type.find("CFBundleURLSchemes");
            if (!schemes || !schemes->array())
                continue;
            for (auto& scheme : *schemes->array()) {
                if (auto value = scheme.toString())
                    application.urlSchemes.push_back(*value);
            }
        }
    }
    return application;
}

} // namespace

ApplicationIndex::~ApplicationIndex()
{
    if (m_watches >= 0)
        close(m_watches);
}

const std::vector<InstalledApplication>& ApplicationIndex::applications(const std::vector<std::string>& folders)
{
    if (!current(folders))
        rescan(folders);
    return m_applications;
}

// Whether the kept list still stands: same folders, every one watched, and no change reported since.
bool ApplicationIndex::current(const std::vector<std::string>& folders)
{
    if (!m_scanned || !m_complete || m_watches < 0 || folders != m_folders)
        return false;
    alignas(inotify_event) char buffer[4096];
    auto length = read(m_watches, buffer, sizeof buffer);
    // Nothing to read (EAGAIN) is the only answer that keeps the list; any event, an overflow or an error
    // drops it.
    return length < 0 && errno == EAGAIN;
}

bool ApplicationIndex::watch(const std::string& path)
{
    return m_watches >= 0 && inotify_add_watch(m_watches, path.c_str(), kWatchedEvents) >= 0;
}

void ApplicationIndex::rescan(const std::vector<std::string>& folders)
{
    // A fresh instance drops the old watches and whatever they queued. Watches go on before each folder is
    // read, so a change made while reading is reported to the next lookup.
    if (m_watches >= 0)
        close(m_watches);
    m_watches = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_complete = m_watches >= 0;
    m_folders = folders;
    m_applications.clear();
    for (auto& folder : folders) {
        m_complete = watch(folder) && m_complete;
        std::error_code error;
        std::vector<std::filesystem::path> bundles;
        for (auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().extension() == ".app" && entry.is_directory(error))
                bundles.push_back(entry.path());
        }
        std::sort(bundles.begin(), bundles.end());
        for (auto& bundle : bundles) {
            // The bundle's own folder sees Contents created or replaced; Contents sees Info.plist written.
            // A bundle without Contents yet is still covered by its own watch.
            m_complete = watch(bundle.string()) && m_complete;
            if (!watch((bundle / "Contents").string()) && errno != ENOENT && errno != ENOTDIR)
                m_complete = false;
            if (auto application = readBundle(bundle))
                m_applications.push_back(std::move(*application));
        }
    }
    m_scanned = true;
}
