/*
 * Reads the older flat defaults keys and builds one dictionary of current settings from them. Each
 * flag falls back to a fixed default, while each list is converted entry by entry with the
 * function for its kind and is left out when the stored value has the wrong shape. Tool entries
 * are sorted into a family by their action text, and the family's model then supplies the title
 * and sometimes the icon.
 */
#include "LegacyPreferences.h"

#include "Config.h"
#include "FinderToolModel.h"
#include "ImageFormatToolModel.h"
#include "JsonRead.h"
#include "PackwellToolModel.h"
#include "QZUserDefaults.h"
#include "ServiceToolModel.h"
#include "SnapbayToolModel.h"
#include "StringLocal.h"
#include "TextFormat.h"

#include <functional>

namespace {

// Writes only what the model has, so a model without an icon or name leaves the entry already in
// the result untouched.
void putTitle(Dictionary& result, const ToolModel& tool, bool withIcon)
{
    if (withIcon && tool.icon())
        result["icon"] = *tool.icon();
    if (tool.name())
        result["name"] = *tool.name();
}

Array migrateList(const std::vector<Dictionary>& items, Dictionary (*migrate)(const Dictionary&))
{
    Array result;
    result.reserve(items.size());
    for (auto& item : items)
        result.push_back(migrate(item));
    return result;
}

} // namespace

Dictionary migrateLegacyPreferences()
{
    auto& defaults = QZUserDefaults::shared();
    Dictionary result;
    // Gives no value both for a missing key and for a stored value that toBool cannot convert, so
    // flag treats the two alike.
    auto boolean = [&](const char* key) {
        auto value = defaults.objectForKey(key);
        return value ? value->toBool() : std::nullopt;
    };
    // A missing key, a value that is no array, or an array with even one element that is not a
    // dictionary leaves newKey out entirely. An empty array still stores an empty list, so the two
    // cases stay distinguishable in the result.
    auto list = [&](const char* oldKey, const char* newKey, Dictionary (*migrate)(const Dictionary&)) {
        auto value = defaults.objectForKey(oldKey);
        if (auto items = JsonRead::dictionaries(value ? &*value : nullptr))
            result[newKey] = migrateList(*items, migrate);
    };
    // Unlike list, this writes newKey in every case.
    auto flag = [&](const char* oldKey, const char* newKey, bool fallback) {
        result[newKey] = boolean(oldKey).value_or(fallback);
    };

    // Stored as it was; nothing in this system wrote the older key, so its sense is kept.
    flag("hiddenIconInStatusBar", "shouldShowStatusBarIcon", true);
    flag("enableClickoraContextMenu", "shouldEnableiCloudMenu", false);
    // The old setting is an index into the masks below: a stored 2 becomes kOptionModifierFlag. A
    // missing or unconvertible value gives Shift, while an integer outside 0 to 3 writes no
    // modifier entry at all.
    auto modifier = defaults.objectForKey("modifierWhenRightMouseDown");
    auto modifierIndex = modifier ? modifier->toInt64() : std::nullopt;
    if (!modifierIndex)
        result["iCloudMenuModifer"] = kShiftModifierFlag;
    else if (*modifierIndex >= 0 && *modifierIndex <= 3) {
        const std::uint64_t masks[]
            = { kShiftModifierFlag, kControlModifierFlag, kOptionModifierFlag, kCommandModifierFlag };
        result["iCloudMenuModifer"] = masks[*modifierIndex];
    }
    list("arrOfCreateNewFile", "newFileList", migrateLegacyNewFileItem);
    flag("enableIconOfCreateNewFile", "shouldShowMenuIconOfNewFile", true);
    flag("soundTipsOfNewFile", "shouldPlayNewFileSound", true);
    flag("enableAutoOpenAfterCreateNewFile", "shouldAutoOpenNewFile", false);
    list("arrOfCopyFilesTo", "sendFileToDirList", migrateLegacyPathItem);
    flag("enableIconOfSendFilesTo", "shouldShowMenuIconOfSendFileTo", true);
    flag("enableCopyFilesTo", "shouldEnableCopyFileTo", true);
    flag("enableMoveFilesTo", "shouldEnableMoveFileTo", true);
    list("arrOfCommonPath", "commonDirList", migrateLegacyPathItem);
    flag("enableIconOfCommonPath", "shouldShowMenuIconOfCommonDir", true);
    flag("enableCommonPath", "shouldEnableCommonDir", true);
    list("arrOfCustomIcon", "fileIconList", migrateLegacyIconItem);
    flag("enableIconOfCustomIcon", "shouldShowMenuIconOfFileIcon", true);
    list("arrOfOthers", "toolboxList", migrateLegacyToolItem);
    flag("enableIconOfOthers", "shouldShowMenuIconOfToolbox", true);
    return result;
}

Dictionary migrateLegacyNewFileItem(const Dictionary& item)
{
    auto extension = JsonRead::string(item, "extension");
    // The name stays empty when the entry has no extension string. An empty extension marks the
    // entry that creates through a window, and the three WPS extensions take localized names
    // whatever displayName holds; any other one, such as "md", keeps its stored displayName.
    std::string name;
    if (extension) {
        if (extension->empty())
            name = String::local("Create New File via Window");
        else if (*extension == "wps")
            name = String::local("WPS Writer");
        else if (*extension == "et")
            name = String::local("WPS Spreadsheet");
        else if (*extension == "dps")
            name = String::local("WPS Presentation");
        else
            name = JsonRead::string(item, "displayName").value_or("");
    }
    // This flag counts only when stored as the string "1"; a number or boolean is not read as a
    // string and gives false. enableMainMenu below goes through the boolean conversion instead.
    auto enable = JsonRead::string(item, "enable");
    return {
        { "enable", enable == std::string("1") },
        { "icon", extension.value_or("") },
        { "suffix", extension.value_or("") },
        { "mainMenu", JsonRead::boolean(item, "enableMainMenu").value_or(false) },
        { "name", name },
    };
}

Dictionary migrateLegacyPathItem(const Dictionary& item)
{
    return {
        { "name", JsonRead::string(item, "displayName").value_or("") },
        { "path", JsonRead::string(item, "realPath").value_or("") },
    };
}

Dictionary migrateLegacyIconItem(const Dictionary& item)
{
    // All three keys are written whatever the old entry holds; an icon not stored as data becomes
    // empty Data.
    return {
        { "name", JsonRead::string(item, "displayName").value_or("") },
        { "icon", JsonRead::data(item, "icon").value_or(Data {}) },
        { "enable", JsonRead::boolean(item, "enable").value_or(false) },
    };
}

// Tries the tool families in a fixed order, and the first one whose enum knows the action text
// wins. An action unknown to all of them is taken as an application to open, so a new family must
// be tested before that last branch.
Dictionary migrateLegacyToolItem(const Dictionary& item)
{
    Dictionary result { { "enable", JsonRead::boolean(item, "enable").value_or(false) } };
    auto action = JsonRead::string(item, "Action");
    // Without an action no family can be chosen, so the entry carries its enable flag and no type.
    if (!action)
        return result;
    auto integer
        = [&](const char* key, std::int64_t fallback) { return JsonRead::integer(item, key).value_or(fallback); };

    if (auto kind = fromRaw<FinderToolType>(*action)) {
        result["type"] = rawValue(ToolType::finder);
        result["finderToolType"] = *action;
        // The model is built only to read its icon and name. The option index is then added just
        // for the two tools that had an old setting for it.
        putTitle(result, FinderToolModel(*kind, true), true);
        if (*kind == FinderToolType::cut)
            result["selectOptionIndex"] = integer("enableHideWhenCutting", 0);
        else if (*kind == FinderToolType::deleteDirectly)
            result["selectOptionIndex"] = integer("enableDirectDeleteFiles", 0);
    } else if (auto format = fromRaw<ImageFormatToolType>(*action)) {
        result["type"] = rawValue(ToolType::imageFormat);
        result["format"] = *action;
        // The family's shared icon is set by hand and putTitle is told to skip the model's own,
        // which would overwrite it. The Snapbay and Packwell branches work the same way.
        result["icon"] = "Convert image format";
        putTitle(result, ImageFormatToolModel(*format, true), false);
    } else if (auto snapbay = fromRaw<SnapbayToolType>(*action)) {
        result["type"] = rawValue(ToolType::snapbay);
        result["toolType"] = *action;
        result["icon"] = "Snapbay_logo";
        putTitle(result, SnapbayToolModel(*snapbay, true), false);
    } else if (auto packwell = fromRaw<PackwellToolType>(*action)) {
        result["type"] = rawValue(ToolType::packwell);
        result["toolType"] = *action;
        result["icon"] = "Packwell_logo";
        putTitle(result, PackwellToolModel(*packwell, true), false);
    } else if (auto service = fromRaw<ServiceToolType>(*action)) {
        result["type"] = rawValue(ToolType::service);
        result["serviceType"] = *action;
        putTitle(result, ServiceToolModel(*service, true), true);
    } else {
        result["type"] = rawValue(ToolType::openInApp);
        // "Open in Terminal" gives the application name "Terminal", while the icon below keeps the
        // full action text. The window option falls back to 1 for Terminal and to 0 for iTerm2.
        result["appName"] = replacingOccurrences(*action, "Open in ", "");
        result["bundleId"] = "";
        result["icon"] = *action;
        result["name"] = JsonRead::string(item, "displayName").value_or("");
        if (*action == "Open in Terminal")
            result["selectOptionIndex"] = integer("enableOpenInTerminalWithWindow", 1);
        else if (*action == "Open in iTerm2")
            result["selectOptionIndex"] = integer("enableOpenIniTerm2WithWindow", 0);
    }
    return result;
}
