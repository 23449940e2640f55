/*
 * Holds the data side of an open-in tool: its construction from given values or JSON, its icon,
 * its menu title and its stored form. Lookups of installed applications go through
 * MenuModelServices, so the title and a missing name follow what is installed. Icons saved as
 * files pass through a cache shared by all tools and guarded by a mutex.
 */
#include "OpenInAppToolModel.h"

#include "Const.h"
#include "MenuModelServices.h"
#include "NSBundle.h"
#include "NSString.h"
#include "StringLocal.h"
#include "TextFormat.h"

#include <filesystem>
#include <map>
#include <mutex>

OpenInAppToolModel::OpenInAppToolModel(std::string icon, std::string appName, std::string bundleId, bool enable)
    : m_bundleId(std::move(bundleId))
    , m_appName(std::move(appName))
{
    setType(ToolType::openInApp);
    setEnable(enable);
    setIcon(std::move(icon));
    // The option rule looks at the name given, before any lookup.
    if (m_appName == "Terminal")
        setSelectOptionIndex(1);
    else if (m_appName == "iTerm2")
        setSelectOptionIndex(0);
    // Only an empty name is looked up, so a given name always wins. If no application is found, or
    // CFBundleName is not a string, the name stays empty.
    if (m_appName.empty() && !m_bundleId.empty()) {
        if (auto path = MenuModelServices::shared().urlForApplication(m_bundleId)) {
            auto bundle = NSBundle::bundleWithPath(*path);
            auto value = bundle ? bundle->objectForInfoDictionaryKey("CFBundleName") : std::nullopt;
            m_appName = value && value->isString() ? *value->string() : std::string();
        }
    }
}

OpenInAppToolModel::OpenInAppToolModel(const Dictionary& json)
{
    setupWith(json);
    m_appName = JsonRead::string(json, "appName").value_or("");
    m_bundleId = JsonRead::string(json, "bundleId").value_or("");
}

namespace {

// The image in the file, read and decoded once and kept while the file keeps its modification time and size:
// the rows of the toolbox are made anew each time its page appears.
NSImageRef imageOfFile(const std::string& path)
{
    struct Kept {
        std::filesystem::file_time_type modified;
        std::uintmax_t size;
        NSImageRef image;
    };
    static std::mutex mutex;
    static std::map<std::string, Kept> kept;
    std::error_code error;
    auto modified = std::filesystem::last_write_time(path, error);
    // The size is read only when the time could be read, which keeps the first error from being
    // overwritten by a later success.
    auto size = error ? 0 : std::filesystem::file_size(path, error);
    std::lock_guard lock(mutex);
    if (error) {
        // Dropping the entry keeps a deleted file's old picture from being served if a file
        // appears there again.
        kept.erase(path);
        return nullptr;
    }
    auto found = kept.find(path);
    // Both time and size must match; a file rewritten with a new size is decoded again even when
    // its time is unchanged.
    if (found != kept.end() && found->second.modified == modified && found->second.size == size)
        return found->second.image;
    // Decoding happens under the lock, so two threads asking for the same new file decode it once.
    auto image = NSImage::imageWithContentsOfFile(path);
    kept[path] = { modified, size, image };
    return image;
}

} // namespace

NSImageRef OpenInAppToolModel::iconImage() const
{
    // A tool without an icon name gets no image at all, even if a saved file for its application
    // exists.
    if (!icon())
        return nullptr;
    if (auto image = NSImage::imageNamed(*icon()))
        return image;
    return imageOfFile(kOtherAppIconsPath() + formatWith("Open in %@.png", m_appName));
}

std::optional<std::string> OpenInAppToolModel::showName() const
{
    if (name() && !name()->empty())
        return String::local(*name());
    // The stored name is the fallback; an application found at "/Applications/Foo.app" is shown as
    // "Foo", giving "Open in Foo" before localisation.
    std::string shown = m_appName;
    if (auto path = MenuModelServices::shared().fullPathForApplication(m_appName))
        shown = NSString::deletingPathExtension(NSString::lastPathComponent(*path));
    return formatWith(String::local("Open in %@"), shown);
}

Dictionary OpenInAppToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["appName"] = m_appName;
    json["bundleId"] = m_bundleId;
    return json;
}
