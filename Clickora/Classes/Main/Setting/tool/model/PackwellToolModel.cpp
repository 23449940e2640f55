/*
 * Holds the archive tools' stored form and works out their menu title, where no title means the
 * tool is not offered for the selection. Compression titles show the file name the result would
 * get, so building one consults the disk through the display name and availableFilePath. The JSON
 * constructor leaves the shared fields to setupWith and adds only the action.
 */
#include "PackwellToolModel.h"

#include "NSFileManager.h"
#include "NSString.h"
#include "QZTool.h"
#include "StringLocal.h"
#include "TextFormat.h"

#include <algorithm>

namespace {
// Titles in the order of PackwellToolType.
const char* const kNames[] = { "Compress to 7z", "Compress to ZIP", "Extract to Current Folder" };
} // namespace

PackwellToolModel::PackwellToolModel(PackwellToolType toolType, bool enable)
    : m_toolType(toolType)
{
    setType(ToolType::packwell);
    setEnable(enable);
    setName(kNames[static_cast<std::size_t>(toolType)]);
    setIcon("Packwell_logo");
}

PackwellToolModel::PackwellToolModel(const Dictionary& json)
{
    setupWith(json);
    auto raw = JsonRead::string(json, "toolType");
    // A missing or unknown action falls back to 7z compression.
    m_toolType = (raw ? fromRaw<PackwellToolType>(*raw) : std::nullopt).value_or(PackwellToolType::compress7Z);
}

std::optional<std::string> PackwellToolModel::menuTitle(
    const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const
{
    // Null URLs are refused here because the code below dereferences each URL without checking.
    if (urls.empty() || !isForItems || std::any_of(urls.begin(), urls.end(), [](auto& url) { return url == nullptr; }))
        return std::nullopt;
    if (m_toolType == PackwellToolType::extractToCurrentFloder) {
        // One item that is not an archive is enough to withhold extraction from the whole
        // selection.
        if (std::all_of(urls.begin(), urls.end(), [](auto& url) { return isArchiveFile(*url); }))
            return String::local("Extract to Current Folder");
        return std::nullopt;
    }
    std::string extension = m_toolType == PackwellToolType::compress7Z ? ".7z" : ".zip";
    std::string baseName;
    if (urls.size() == 1) {
        // A single archive is not offered for compression again, while several items are, archives
        // among them or not.
        if (isArchiveFile(*urls.front()))
            return std::nullopt;
        // A slash in a display name would read as a folder separator in the path built below, so
        // it becomes a colon until the title is made.
        baseName
            = replacingOccurrences(NSFileManager::defaultManager()->displayNameAtPath(urls.front()->path()), "/", ":");
    } else {
        baseName = String::local("Archive");
    }
    // With several items, the folder of the first one decides where the name is checked.
    auto folder = NSString::deletingLastPathComponent(urls.front()->path());
    auto path = availableFilePath(folder + "/" + baseName + extension);
    // Takes the folder off again and restores the slashes: "b/c" in "/a" is checked as "/a/b:c.7z"
    // and, if that name is free, shown as "b/c.7z".
    auto fileName = replacingOccurrences(replacingOccurrences(path, folder + "/", ""), ":", "/");
    return formatWith(String::local("Compress to %@"), fileName);
}

NSImageRef PackwellToolModel::iconImage() const { return packwellLogo(); }

Dictionary PackwellToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["toolType"] = rawValue(m_toolType);
    return json;
}
