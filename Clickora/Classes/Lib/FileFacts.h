#pragma once

#include "NSImage.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

// Answers about files that one menu asks many times (is anything there and is it a folder, does its name conform to a
// type, its menu icon and display name), remembered while the menu is built: a menu asks each question of the file
// system once, however many tools and sections ask it. An instance is a scope on the stack of the thread that builds
// the menu; while it lives, current() is that scope (an inner scope leaves the outer one in charge). Outside any scope,
// callers ask the file system directly.
class FileFacts {
public:
    FileFacts();
    ~FileFacts();
    FileFacts(const FileFacts&) = delete;
    FileFacts& operator=(const FileFacts&) = delete;

    // The scope of this thread, or nullptr.
    static FileFacts* current();

    enum class Kind { missing, file, directory };

    // The remembered answer for the key, or the one `compute` gives (then remembered).
    template <typename Compute> Kind kind(const std::string& path, Compute compute)
    {
        return remembered(m_kinds, path, compute);
    }
    template <typename Compute> bool conforms(const std::string& path, const std::string& type, Compute compute)
    {
        return remembered(m_conformance, std::pair { path, type }, compute);
    }
    template <typename Compute> NSImageRef icon(const std::string& path, Compute compute)
    {
        return remembered(m_icons, path, compute);
    }
    template <typename Compute> std::string displayName(const std::string& path, Compute compute)
    {
        return remembered(m_displayNames, path, compute);
    }

private:
    template <typename Map, typename Key, typename Compute>
    typename Map::mapped_type remembered(Map& map, const Key& key, Compute& compute)
    {
        if (auto found = map.find(key); found != map.end())
            return found->second;
        auto answer = compute();
        map.emplace(key, answer);
        return answer;
    }

    bool m_installed { false };
    std::unordered_map<std::string, Kind> m_kinds;
    std::map<std::pair<std::string, std::string>, bool> m_conformance;
    std::unordered_map<std::string, NSImageRef> m_icons;
    std::unordered_map<std::string, std::string> m_displayNames;
};
