#include "FinderToolModel.h"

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

} // namespace

FinderToolModel::FinderToolModel(FinderToolType finderToolType, bool enable)
    : m_finderToolType(finderToolType)
{
    setType(ToolType::finder);
    setEnable(enable);
    auto& defaults = kDefaults[static_cast<std::size_t>(finderToolType)];
    if (defaults.name)
        setName(defaults.name);
    if (defaults.icon)
        setIcon(defaults.icon);
    if (finderToolType == FinderToolType::cut || finderToolType == FinderToolType::deleteDirectly)
        setSelectOptionIndex(0);
}

FinderToolModel::FinderToolModel(const Dictionary& json)
{
    setupWith(json);
    auto raw = JsonRead::string(json, "finderToolType");
    m_finderToolType = (raw ? fromRaw<FinderToolType>(*raw) : std::nullopt).value_or(FinderToolType::fileInfo);
}

Dictionary FinderToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["finderToolType"] = rawValue(m_finderToolType);
    return json;
}
