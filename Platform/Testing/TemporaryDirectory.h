#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::string& path() const { return m_path; }
    // The path of a name inside the folder.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes a file (creating missing folders) and returns its path.
    std::string writeFile(const std::string& relativePath, const std::string& contents) const;

private:
    std::string m_path;
};

// Sets (or, with nullptr, unsets) an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    bool m_hadValue { false };
    std::string m_oldValue;
};

// Points HOME and every platform location (Library, system Library, applications, volumes, runtime folder) into one
// temporary folder for the life of the object.
class ScopedPlatformHome {
public:
    ScopedPlatformHome();

    const std::string& home() const { return m_root.path(); }
    std::string path(const std::string& relative) const { return m_root / relative; }

private:
    TemporaryDirectory m_root;
    ScopedEnvironment m_home;
    ScopedEnvironment m_xdgData;
    ScopedEnvironment m_library;
    ScopedEnvironment m_systemLibrary;
    ScopedEnvironment m_applications;
    ScopedEnvironment m_volumes;
    ScopedEnvironment m_runtime;
};
