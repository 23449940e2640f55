/*
 * Decides whether an image conversion is offered for a selection and keeps the tool's target
 * format through JSON. The selection is first reduced to a few facts (any image, all JPEG, a
 * single item and its extension), and the target format then picks the rule that reads them. A
 * tool is built either from a format, which also sets its title and icon, or from a stored
 * dictionary, where setupWith fills the shared fields.
 */
#include "ImageFormatToolModel.h"

#include "NSString.h"
#include "QZTool.h"
#include "UTType.h"

#include <algorithm>
#include <cctype>

namespace {
// Titles in the order of ImageFormatToolType.
const char* const kNames[] = { "Convert to WebP", "Convert to HEIC", "Convert to JPG", "Convert to PNG",
    "Convert to ICNS", "Convert to Mac Icon Set", "Convert to iOS Icon Set" };
std::string lowercasedExtension(const NSURL& url)
{
    auto extension = NSString::pathExtension(url.path());
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

bool ImageFormatToolModel::isApplicable(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const
{
    if (urls.empty() || !isForItems)
        return false;
    bool anyImage = false;
    bool allJPEG = true;
    for (auto& url : urls) {
        if (!url) {
            // A null entry counts as not JPEG, so one JPEG plus a null does not hide WebP.
            allJPEG = false;
            continue;
        }
        anyImage = anyImage || fileConforms(*url, kUTTypeImage);
        allJPEG = allJPEG && (fileConforms(*url, kUTTypeJPEG) || fileConforms(*url, kUTTypeJPEG2000));
    }
    if (!anyImage)
        return false;
    bool single = urls.size() == 1;
    // Reading front() needs no null check: a lone null URL leaves anyImage false and has already
    // returned.
    auto singleExtension = single ? lowercasedExtension(*urls.front()) : std::string();
    switch (m_format) {
    case ImageFormatToolType::webp:
        // WebP is withheld from a selection made up of JPEGs only, while one JPEG with one PNG
        // still gets it. A lone "photo.WEBP" is refused too, because its extension was lowercased.
        return !(single && singleExtension == "webp") && !allJPEG;
    case ImageFormatToolType::heic:
        return !(single && singleExtension == "heic");
    case ImageFormatToolType::jpg:
        return !(single && (singleExtension == "jpg" || singleExtension == "jpeg"));
    case ImageFormatToolType::png:
        return !(single && singleExtension == "png");
    case ImageFormatToolType::icns:
    case ImageFormatToolType::macOSSet:
    case ImageFormatToolType::iOSSet:
        // Icon outputs start from exactly one PNG, so two PNGs or one JPEG get no offer.
        return single && fileConforms(*urls.front(), kUTTypePNG);
    }
    return false;
}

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
    // A missing or unknown "format" falls back to WebP instead of failing the load.
    m_format = (raw ? fromRaw<ImageFormatToolType>(*raw) : std::nullopt).value_or(ImageFormatToolType::webp);
}

Dictionary ImageFormatToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["format"] = rawValue(m_format);
    return json;
}
