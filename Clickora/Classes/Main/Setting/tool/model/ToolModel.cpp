/*
 * Holds the shared behaviour of toolbox records and builds whole lists of them. A new installation
 * starts from defaultList, while a stored list goes through listFromJson, which reads "type" to
 * choose the subclass and lets that constructor read the rest. toJson and setupWith are a pair: a
 * key or a marker for an absent value changed in one must be changed in the other. The logo
 * functions at the end choose between the artwork of the plain and paid editions.
 */
#include "ToolModel.h"

#include "Const.h"
#include "FinderToolModel.h"
#include "ImageFormatToolModel.h"
#include "MenuModelServices.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "ServiceToolModel.h"
#include "SnapbayToolModel.h"
#include "StringLocal.h"

#include <algorithm>
#include <limits>

ToolModel::~ToolModel() = default;

NSImageRef ToolModel::iconImage() const
{
    if (!m_icon)
        return nullptr;
    return NSImage::imageNamed(*m_icon);
}

std::optional<std::string> ToolModel::showName() const
{
    if (m_name && !m_name->empty())
        return String::local(*m_name);
    return std::nullopt;
}

// Absent values are written as "" or -1, so all five keys are present in the result. Subclasses
// start from this dictionary and add their own keys.
Dictionary ToolModel::toJson() const
{
    return {
        { "type", rawValue(m_type) },
        { "enable", m_enable },
        { "name", m_name.value_or("") },
        { "icon", m_icon.value_or("") },
        { "selectOptionIndex", m_selectOptionIndex.value_or(-1) },
    };
}

void ToolModel::setupWith(const Dictionary& json)
{
    m_icon = JsonRead::string(json, "icon").value_or("");
    m_enable = JsonRead::boolean(json, "enable").value_or(false);
    // Unlike the icon, a missing name stays absent; a stored "" stays an empty string, which
    // showName treats the same way.
    m_name = JsonRead::string(json, "name");
    auto index = JsonRead::integer(json, "selectOptionIndex").value_or(-1);
    // Turns the -1 written by toJson back into no choice; other numbers are kept without a range
    // check.
    m_selectOptionIndex = index == -1 ? std::nullopt : std::optional<std::int64_t>(index);
    auto type = JsonRead::integer(json, "type");
    // Values above 255 are refused here and fromRaw refuses those outside 0 to 5, so 3 gives
    // snapbay, while -1, 6 and 300 all give finder.
    m_type = (type && *type <= std::numeric_limits<std::uint8_t>::max() ? fromRaw<ToolType>(*type) : std::nullopt)
                 .value_or(ToolType::finder);
}

// The order of the pushes is the order of the list. Dissolve Folder and Set as Wallpaper land at
// indexes 6 and 7, the same positions that listFromJson uses for older lists, so keep the two in
// step. FinderToolType::paste is left out on purpose of the sequence: it has a raw value but no
// default record.
ToolModelList ToolModel::defaultList()
{
    ToolModelList list;
    auto finder = [&](FinderToolType type) { list.push_back(makeObject<FinderToolModel>(type, true)); };
    for (auto type : { FinderToolType::fileInfo, FinderToolType::sendShortcutToDesktop, FinderToolType::airdrop,
             FinderToolType::copyName, FinderToolType::createFolderByFilename, FinderToolType::cut,
             FinderToolType::dissolveFolder, FinderToolType::setAsWallpaper })
        finder(type);
    for (auto type : { SnapbayToolType::stickerAndMarkup, SnapbayToolType::screenshot })
        list.push_back(makeObject<SnapbayToolModel>(type, true));
    for (auto type : { FinderToolType::copyPath, FinderToolType::addToCommonPath, FinderToolType::deleteDirectly,
             FinderToolType::grantWritePermission, FinderToolType::unhideAll, FinderToolType::hideAll,
             FinderToolType::unhideSelected, FinderToolType::hideSelected, FinderToolType::hideOrShowFileExtension,
             FinderToolType::fixGarbledFilename })
        finder(type);
    for (auto format :
        { ImageFormatToolType::webp, ImageFormatToolType::heic, ImageFormatToolType::jpg, ImageFormatToolType::png,
            ImageFormatToolType::icns, ImageFormatToolType::macOSSet, ImageFormatToolType::iOSSet })
        list.push_back(makeObject<ImageFormatToolModel>(format, true));

    struct App {
        const char* name;
        const char* bundleId;
    };
    static const App apps[] = {
        { "Terminal", "com.apple.Terminal" },
        { "iTerm2", "com.googlecode.iterm2" },
        { "VSCode", "com.microsoft.VSCode" },
        { "Sublime Text", "" },
        { "Sublime Merge", "" },
        { "Warp", "" },
        { "MarkText", "" },
        { "Obsidian", "" },
        { "Tabby", "" },
        { "Visual Studio", "com.microsoft.visual-studio" },
        { "Hyper", "" },
        { "Emacs", "" },
        { "CLion", "" },
        { "CotEditor", "" },
        { "HBuilderX", "io.dcloud.HBuilderX" },
        { "PhpStorm", "" },
        { "PyCharm", "" },
        { "Typora", "" },
        { "WebStorm", "" },
        { "IDEA", "com.jetbrains.intellij" },
        { "Android Studio", "com.google.android.studio" },
        { "AppCode", "" },
        { "DataGrip", "" },
        { "GoLand", "" },
        { "Rider", "" },
        { "RubyMine", "" },
    };
    // Only the first row, Terminal, is created with true as its last argument, so moving another
    // application to the top of the table would pass that value to it instead.
    bool first = true;
    for (auto& app : apps) {
        list.push_back(
            makeObject<OpenInAppToolModel>(std::string("Open in ") + app.name, app.name, app.bundleId, first));
        first = false;
    }

    for (auto type :
        { PackwellToolType::compress7Z, PackwellToolType::compressZIP, PackwellToolType::extractToCurrentFloder })
        list.push_back(makeObject<PackwellToolModel>(type, true));
    for (auto type :
        { ServiceToolType::baiduTranslate, ServiceToolType::googleTranslate, ServiceToolType::convertToQRCode })
        list.push_back(makeObject<ServiceToolModel>(type, true));
    return list;
}

ToolModelList ToolModel::listFromJson(const std::vector<Dictionary>& json)
{
    return listFromJson(JsonRead::entriesOf(json));
}

// Takes the pointers by value, so the insertions below do not alter the caller's vector. The
// dictionaries pointed to must stay alive until the call returns.
ToolModelList ToolModel::listFromJson(std::vector<const Dictionary*> json)
{
    // The name "Dissolve Folder" alone decides whether both tools are added; it is compared
    // exactly.
    bool hasDissolve = std::any_of(json.begin(), json.end(),
        [](const Dictionary* entry) { return JsonRead::string(*entry, "name") == std::string("Dissolve Folder"); });
    // Lists stored before these two tools existed get them at their default positions; a list too short to
    // have those positions is left as it is.
    Dictionary dissolveFolder, setAsWallpaper;
    if (!hasDissolve && json.size() >= 6) {
        dissolveFolder = FinderToolModel(FinderToolType::dissolveFolder, true).toJson();
        setAsWallpaper = FinderToolModel(FinderToolType::setAsWallpaper, true).toJson();
        // The positions count stored entries, before those without a valid type are dropped. With
        // 8 entries, 0 to 5 stay, the new ones become 6 and 7, and the old 6 and 7 move to 8 and
        // 9. Both dictionaries are declared outside this block because the loop below still reads
        // them through these pointers.
        json.insert(json.begin() + 6, &dissolveFolder);
        json.insert(json.begin() + 7, &setAsWallpaper);
    }
    ToolModelList list;
    list.reserve(json.size());
    for (auto* pointer : json) {
        auto& entry = *pointer;
        auto raw = JsonRead::integer(entry, "type");
        // Stricter than setupWith: an entry of type 9 is dropped here, not turned into a Finder
        // tool, since no subclass could be chosen for it.
        auto type = raw && *raw <= std::numeric_limits<std::uint8_t>::max() ? fromRaw<ToolType>(*raw) : std::nullopt;
        if (!type)
            continue;
        switch (*type) {
        case ToolType::finder:
            list.push_back(makeObject<FinderToolModel>(entry));
            break;
        case ToolType::imageFormat:
            list.push_back(makeObject<ImageFormatToolModel>(entry));
            break;
        case ToolType::openInApp:
            list.push_back(makeObject<OpenInAppToolModel>(entry));
            break;
        case ToolType::snapbay:
            list.push_back(makeObject<SnapbayToolModel>(entry));
            break;
        case ToolType::packwell:
            list.push_back(makeObject<PackwellToolModel>(entry));
            break;
        case ToolType::service:
            list.push_back(makeObject<ServiceToolModel>(entry));
            break;
        }
    }
    return list;
}

// The installed edition is asked for on each call; the plain logo is also the answer when neither
// edition is installed.
NSImageRef snapbayLogo()
{
    bool pro = MenuModelServices::shared().appIsInstalled(kSnapbayProBundleIdentifier);
    return NSImage::imageNamed(pro ? "Snapbay_Pro_logo" : "Snapbay_logo");
}

NSImageRef packwellLogo()
{
    bool pro = MenuModelServices::shared().appIsInstalled(kPackwellProBundleIdentifier);
    return NSImage::imageNamed(pro ? "Packwell_Pro_logo" : "Packwell_logo");
}
