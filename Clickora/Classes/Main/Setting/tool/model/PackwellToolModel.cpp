#include "PackwellToolModel.h"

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
    m_toolType = (raw ? fromRaw<PackwellToolType>(*raw) : std::nullopt).value_or(PackwellToolType::compress7Z);
}

NSImageRef PackwellToolModel::iconImage() const { return packwellLogo(); }

Dictionary PackwellToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["toolType"] = rawValue(m_toolType);
    return json;
}
