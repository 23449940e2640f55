#pragma once

#include "Value.h"

#include <string>
#include <vector>

// Writes a bundle tree for tests: <path>/Contents/{Info.plist, Entitlements.plist, MacOS/, Resources/}, or the
// flat layout of a resource bundle. The folder is left in place; put it inside a TemporaryDirectory.
class TestBundle {
public:
    enum class Layout { Contents, Flat };

    explicit TestBundle(std::string path, Layout layout = Layout::Contents);

    const std::string& path() const { return m_path; }
    std::string resourcePath() const;

    // Contents/Info.plist as a binary property list (or XML).
    TestBundle& setInfo(const Dictionary& info, bool xml = false);
    // Contents/Entitlements.plist with the given application groups.
    TestBundle& setApplicationGroups(const std::vector<std::string>& groups);
    // Resources/<localization>.lproj/<table>.strings with the given raw contents.
    TestBundle& writeStrings(const std::string& localization, const std::string& table, const std::string& contents);
    // A file below Resources/.
    TestBundle& writeResource(const std::string& relativePath, const std::string& contents);

private:
    std::string contentsPath() const;
    void write(const std::string& path, const std::string& contents) const;

    std::string m_path;
    Layout m_layout;
};
