/*
 * Defines the Snapbay records: how they are created, stored, titled and matched to a selection.
 * The two tools exclude each other in the menu, as one needs selected items and the other a folder
 * background.
 */
#include "SnapbayToolModel.h"

#include "Const.h"
#include "MenuModelServices.h"
#include "QZTool.h"
#include "StringLocal.h"
#include "TextFormat.h"
#include "UTType.h"

#include <algorithm>

SnapbayToolModel::SnapbayToolModel(SnapbayToolType toolType, bool enable)
    : m_toolType(toolType)
{
    setType(ToolType::snapbay);
    setEnable(enable);
    setName(toolType == SnapbayToolType::stickerAndMarkup ? "Snapbay Sticker & Markup" : "Snapbay Screenshot");
    setIcon("Snapbay_logo");
}

SnapbayToolModel::SnapbayToolModel(const Dictionary& json)
{
    setupWith(json);
    // Only the screenshot value is recognised; anything else is the sticker tool.
    auto raw = JsonRead::string(json, "toolType");
    // An absent string compares unequal to the screenshot value, so it too gives the sticker tool.
    m_toolType = raw == rawValue(SnapbayToolType::screenshot) ? SnapbayToolType::screenshot
                                                              : SnapbayToolType::stickerAndMarkup;
}

bool SnapbayToolModel::isApplicable(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const
{
    if (urls.empty())
        return false;
    if (m_toolType == SnapbayToolType::screenshot)
        return !isForItems;
    // One image among the items is enough; null entries are passed over.
    return isForItems
        && std::any_of(urls.begin(), urls.end(), [](auto& url) { return url && fileConforms(*url, kUTTypeImage); });
}

NSImageRef SnapbayToolModel::iconImage() const { return snapbayLogo(); }

std::optional<std::string> SnapbayToolModel::showName() const
{
    if (!name() || name()->empty())
        return std::nullopt;
    auto title = String::local(*name());
    // The replacement follows the lookup, so it works on the translated title: "Snapbay
    // Screenshot" would become "Snapbay Pro Screenshot". The stored name stays unchanged.
    if (MenuModelServices::shared().appIsInstalled(kSnapbayProBundleIdentifier))
        title = replacingOccurrences(title, "Snapbay", "Snapbay Pro");
    return title;
}

Dictionary SnapbayToolModel::toJson() const
{
    auto json = ToolModel::toJson();
    json["toolType"] = rawValue(m_toolType);
    return json;
}
