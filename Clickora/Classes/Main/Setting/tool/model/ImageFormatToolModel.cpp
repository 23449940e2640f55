#include "ImageFormatToolModel.h"

namespace {
// Titles in the order of ImageFormatToolType.
const char* const kNames[] = { "Convert to WebP", "Convert to HEIC", "Convert to JPG", "Convert to PNG",
    "Convert to ICNS", "Convert to Mac Icon Set", "Convert to iOS Icon Set" };
} // namespace

ImageFormatToolModel::ImageFormatToolModel(ImageFormatToolType format, bool enable)
    : m_format(format)
{
    setType(ToolType::imageFormat);
    setEnable(enable);
    setName(kNames[static_cast<std::size_t>(format)]);
    setIcon("Convert image format");
}

ImageFormatToolModel::ImageFormatToolModel(const Dictionary& json)
{
    setupWith(json);
    auto raw = JsonRead::string(json, "format");
    m_format = (raw ? fromRaw<ImageFormatToolType>(*raw) : std::nullopt).value_or(ImageFormatToolType::webp);
}

Dictionary ImageFormatToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["format"] = rawValue(m_format);
    return json;
}
