/*
 * Holds one Finder operation as a configurable tool and decides whether it is offered for a given
 * selection. A new tool takes its name and icon from a table indexed by the operation, while a
 * stored one is rebuilt from JSON. isApplicable combines isForItems with path and folder checks
 * and, for cut, with the pending paths kept in the group defaults.
 */
#include "FinderToolModel.h"

#include "NSString.h"
#include "QZTool.h"
#include "QZUserDefaults.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

struct Defaults {
    const char* name;
    const char* icon;
};

// The initial title key and icon of each operation, in the order of FinderToolType; paste has neither.
const Defaults kDefaults[] = {
    { "File Information", "File Information" },
    { "Send Shortcut to Desktop", "Send Shortcut to Desktop" },
    { "AirDrop", "AirDrop" },
    { "Copy File (Folder) Name", "Copy File Name" },
    { "Create Folder by Filename", "Create Folder by File Name" },
    { "Cut", "Cut" },
    { nullptr, nullptr },
    { "Dissolve Folder", "Dissolve Folder" },
    { "Set as Wallpaper", "Set as Wallpaper" },
    { "Copy Path", "Copy Path" },
    { "Add to Common Directories", "Add to common path" },
    { "Permanent Delete", "Delete directly" },
    { "Grant Write Permission to Selected Files", "Grant write permission to selected files" },
    { "Unhide All Files", "unhide file" },
    { "Hide All Files", "hide file" },
    { "Unhide Selected Files", "unhide file" },
    { "Hide Selected Files", "hide file" },
    { "Hide/Show file extension", "hide_file_ext" },
    { "Fix garbled filename", "fix_filename" },
};

// Folders that dissolving would wreck; anything under "/System" counts too.
bool isProtectedFolder(const std::string& path)
{
    // These four match only as whole paths, so "/Users" is protected while "/Users/Shared" is not
    // caught by this list.
    static const std::array<std::string, 4> roots { "/", "/Users", "/Applications", "/Library" };
    return std::find(roots.begin(), roots.end(), path) != roots.end() || path.starts_with("/System");
}

bool isWallpaperImage(const NSURL& url)
{
    static const std::array<std::string, 6> extensions { "png", "jpg", "jpeg", "heic", "tiff", "tif" };
    auto extension = NSString::pathExtension(url.path());
    // The list is lower case, so "HEIC" must become "heic" to match. Taking unsigned char keeps
    // std::tolower defined for non-ASCII bytes, which may be negative as plain char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

bool allFolders(const std::vector<std::shared_ptr<NSURL>>& urls)
{
    return std::all_of(urls.begin(), urls.end(), [](auto& url) { return url && isDirectory(*url); });
}

} // namespace

std::vector<std::string> pendingCutPaths()
{
    auto value = QZUserDefaults::shared().objectForGroupKey("FileCut");
    if (!value || !value->isArray())
        return {};
    std::vector<std::string> paths;
    for (auto& element : *value->array()) {
        // One element that is not a string discards the paths already gathered, so a caller gets
        // the full list or nothing.
        if (!element.isString())
            return {};
        paths.push_back(*element.string());
    }
    return paths;
}

bool FinderToolModel::isApplicable(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const
{
    // Needed ahead of the switch: all_of and none_of hold for an empty list, and front() would be
    // undefined on one.
    if (urls.empty())
        return false;
    switch (m_finderToolType) {
    case FinderToolType::sendShortcutToDesktop:
    case FinderToolType::airdrop:
    case FinderToolType::copyName:
    case FinderToolType::createFolderByFilename:
    case FinderToolType::deleteDirectly:
    case FinderToolType::grantWritePermission:
    case FinderToolType::unhideSelected:
    case FinderToolType::hideSelected:
    case FinderToolType::hideOrShowFileExtension:
    case FinderToolType::fixGarbledFilename:
        return isForItems;
    case FinderToolType::unhideAll:
    case FinderToolType::hideAll:
        return !isForItems;
    case FinderToolType::copyPath:
        return true;
    case FinderToolType::fileInfo:
        // A single folder or null URL withdraws the operation for the whole selection.
        return isForItems
            && std::none_of(urls.begin(), urls.end(), [](auto& url) { return !url || isDirectory(*url); });
    case FinderToolType::cut:
        // With items selected the stored list is not read; on the background the answer depends on
        // it alone.
        return isForItems || !pendingCutPaths().empty();
    case FinderToolType::paste:
        return false;
    case FinderToolType::dissolveFolder:
        return isForItems && std::all_of(urls.begin(), urls.end(), [](auto& url) {
            return url && isDirectory(*url) && !isProtectedFolder(url->path());
        });
    case FinderToolType::setAsWallpaper:
        // The size and null tests must come first, because the last one dereferences the URL.
        return isForItems && urls.size() == 1 && urls.front() && isWallpaperImage(*urls.front());
    case FinderToolType::addToCommonPath:
        return !isForItems || allFolders(urls);
    }
    return false;
}

FinderToolModel::FinderToolModel(FinderToolType finderToolType, bool enable)
    : m_finderToolType(finderToolType)
{
    setType(ToolType::finder);
    setEnable(enable);
    // The enum value is the row number, so a new operation needs its row at the same position in
    // the table.
    auto& defaults = kDefaults[static_cast<std::size_t>(finderToolType)];
    if (defaults.name)
        setName(defaults.name);
    if (defaults.icon)
        setIcon(defaults.icon);
    // Only these two start with an option selected; for the others the index stays as the base
    // class left it.
    if (finderToolType == FinderToolType::cut || finderToolType == FinderToolType::deleteDirectly)
        setSelectOptionIndex(0);
}

FinderToolModel::FinderToolModel(const Dictionary& json)
{
    setupWith(json);
    auto raw = JsonRead::string(json, "finderToolType");
    // A missing or unknown raw value falls back to fileInfo.
    m_finderToolType = (raw ? fromRaw<FinderToolType>(*raw) : std::nullopt).value_or(FinderToolType::fileInfo);
}

Dictionary FinderToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    // Added to the base fields under the key that the JSON constructor reads, so both must change
    // together.
    json["finderToolType"] = rawValue(m_finderToolType);
    return json;
}
