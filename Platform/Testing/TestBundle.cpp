/*
 * Builds a bundle folder on disk for tests. The constructor makes the folders, and the setters
 * write files through one helper and return the bundle, so calls can be chained. The layout
 * decides where the files go: below Contents, or directly in the bundle's folder.
 */
#include "TestBundle.h"

#include "PropertyList.h"

#include <filesystem>
#include <fstream>

TestBundle::TestBundle(std::string path, Layout layout)
    : m_path(std::move(path))
    , m_layout(layout)
{
    std::filesystem::create_directories(m_layout == Layout::Contents ? m_path + "/Contents/MacOS" : m_path);
    // In the flat layout this is the bundle folder itself, which already exists; creating it again
    // does no harm.
    std::filesystem::create_directories(resourcePath());
}

std::string TestBundle::contentsPath() const { return m_layout == Layout::Contents ? m_path + "/Contents" : m_path; }

std::string TestBundle::resourcePath() const
{
    return m_layout == Layout::Contents ? m_path + "/Contents/Resources" : m_path;
}

void TestBundle::write(const std::string& path, const std::string& contents) const
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Truncating means a second call for the same file replaces its contents.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

TestBundle& TestBundle::setInfo(const Dictionary& info, bool xml)
{
    auto bytes = PropertyList::encode(Value(info), xml ? PropertyList::Format::XML : PropertyList::Format::Binary);
    // If the dictionary cannot be encoded, an empty Info.plist is written.
    write(contentsPath() + "/Info.plist", bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
    return *this;
}

TestBundle& TestBundle::setApplicationGroups(const std::vector<std::string>& groups)
{
    Array list(groups.begin(), groups.end());
    auto bytes = PropertyList::encode(
        Value(Dictionary { { "com.apple.security.application-groups", Value(list) } }), PropertyList::Format::XML);
    write(contentsPath() + "/Entitlements.plist", std::string(bytes->begin(), bytes->end()));
    return *this;
}

TestBundle& TestBundle::writeStrings(
    const std::string& localization, const std::string& table, const std::string& contents)
{
    // With the Contents layout, "en" and "Main" give Contents/Resources/en.lproj/Main.strings; the
    // flat layout gives en.lproj/Main.strings.
    write(resourcePath() + "/" + localization + ".lproj/" + table + ".strings", contents);
    return *this;
}

TestBundle& TestBundle::writeResource(const std::string& relativePath, const std::string& contents)
{
    write(resourcePath() + "/" + relativePath, contents);
    return *this;
}
