/*
 * Gives a test its own folder and environment and puts things back on destruction.
 * ScopedPlatformHome combines the two, pointing the platform's variables into one temporary
 * folder.
 */
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

TemporaryDirectory::TemporaryDirectory()
{
    auto base = std::filesystem::temp_directory_path() / "clickora-test-XXXXXX";
    std::string pattern = base.string();
    // mkdtemp replaces the six X characters in place, so the buffer must be writable and holds the
    // real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    // The overload with an error code reports failures there instead of throwing, which a
    // destructor must not do.
    std::filesystem::remove_all(m_path, ignored);
}

std::string TemporaryDirectory::writeFile(const std::string& relativePath, const std::string& contents) const
{
    std::filesystem::path path = std::filesystem::path(m_path) / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path.string();
}

ScopedEnvironment::ScopedEnvironment(std::string name, const char* value)
    : m_name(std::move(name))
{
    // The old value is copied because setenv may invalidate the pointer. The flag tells a variable
    // that was empty from one that was not set.
    if (const char* old = std::getenv(m_name.c_str())) {
        m_hadValue = true;
        m_oldValue = old;
    }
    if (value)
        setenv(m_name.c_str(), value, 1);
    else
        unsetenv(m_name.c_str());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_hadValue)
        setenv(m_name.c_str(), m_oldValue.c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

// Members are built in declaration order, so m_root exists before the paths are formed, and it is
// removed last, after the variables are restored.
ScopedPlatformHome::ScopedPlatformHome()
    : m_home("HOME", m_root.path().c_str())
    , m_xdgData("XDG_DATA_HOME", (m_root / ".local/share").c_str())
    , m_library("PLATFORM_LIBRARY_DIR", (m_root / "Library").c_str())
    , m_systemLibrary("PLATFORM_SYSTEM_LIBRARY_DIR", (m_root / "System Library").c_str())
    , m_applications("PLATFORM_APPLICATIONS_DIRS", (m_root / "Applications").c_str())
    , m_volumes("PLATFORM_VOLUMES_DIR", (m_root / "Volumes").c_str())
    , m_runtime("PLATFORM_RUNTIME_DIR", (m_root / "run").c_str())
{
}
