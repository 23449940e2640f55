/*
 * Fills a configuration record either with defaults or from a stored dictionary. Reading goes
 * field by field, and a field that cannot be read takes its own fallback without affecting the
 * others, except that the three iCloud triggers fall back to the menu flag read before them. A
 * stored toolbox list is also brought up to date before it is kept.
 */
#include "Config.h"

#include "FinderToolModel.h"
#include "JsonRead.h"

#include <limits>

namespace {

// A list of tools gets the file-extension and garbled-name tools after its "Hidden Selected Files" tool,
// unless it has the file-extension tool already.
void repairToolbox(ToolModelList& list)
{
    // Tools of other classes give no value, which compares unequal to every Finder tool type.
    auto finderKind = [](const ToolModelRef& tool) -> std::optional<FinderToolType> {
        auto* finder = dynamic_cast<FinderToolModel*>(tool.get());
        return finder ? std::optional(finder->finderToolType()) : std::nullopt;
    };
    // This check makes the repair run at most once per list: after it, the file-extension tool is
    // present and the next load stops here.
    for (auto& tool : list) {
        if (finderKind(tool) == FinderToolType::hideOrShowFileExtension)
            return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (finderKind(list[i]) == FinderToolType::hideSelected) {
            // With the "Hidden Selected Files" tool at index 3, the new tools land at 4 and 5 and
            // the old entry 4 moves to 6. The function returns at once, so the loop never
            // continues over the changed list. A list without that tool stays as it is.
            list.insert(
                list.begin() + i + 1, makeObject<FinderToolModel>(FinderToolType::hideOrShowFileExtension, true));
            list.insert(list.begin() + i + 2, makeObject<FinderToolModel>(FinderToolType::fixGarbledFilename, true));
            return;
        }
    }
}

} // namespace

Config::Config()
{
    // Flags and values already hold their declared defaults; only the lists start empty and need
    // filling.
    m_newFileList = NewFileModel::defaultList();
    m_sendFileToDirList = PathModel::defaultSendFileToDirList();
    m_commonDirList = PathModel::defaultCommonDirList();
    m_fileIconList = FileIconModel::defaultList();
    m_toolboxList = ToolModel::defaultList();
}

Config::Config(const Dictionary& json)
{
    // The key is the property's own name, so renaming a property also changes the key under which
    // its stored value is looked up.
    auto flag = [&](ObservableProperty<bool>& property, bool fallback) {
        property = JsonRead::boolean(json, property.name()).value_or(fallback);
    };
    flag(m_shouldShowStatusBarIcon, true);
    auto language = JsonRead::integer(json, "languageType");
    // Numbers above 255, such as 256, are refused before the conversion. A missing, too large or
    // unmatched value ends as followSystem.
    m_languageType
        = (language && *language <= std::numeric_limits<std::uint8_t>::max() ? fromRaw<LanguageType>(*language)
                                                                             : std::nullopt)
              .value_or(LanguageType::followSystem);
    flag(m_shouldShowMenuOnExternalDisk, false);
    // This must be read before the three triggers, which use its value as their fallback.
    flag(m_shouldEnableiCloudMenu, false);
    // Settings stored before the three triggers existed keep them all on when the menu was on.
    flag(m_shouldEnableiCloudMenuMethodFirst, m_shouldEnableiCloudMenu);
    flag(m_shouldEnableiCloudMenuMethodSecond, m_shouldEnableiCloudMenu);
    flag(m_shouldEnableiCloudMenuMethodThird, m_shouldEnableiCloudMenu);
    auto modifier = json.find("iCloudMenuModifer");
    m_iCloudMenuModifer
        = (modifier == json.end() ? std::nullopt : modifier->second.toUInt64()).value_or(kShiftModifierFlag);
    flag(m_shouldShowMenuIconOfNewFile, true);
    flag(m_shouldPlayNewFileSound, true);
    flag(m_shouldAutoOpenNewFile, false);
    flag(m_shouldShowMenuIconOfSendFileTo, true);
    flag(m_shouldEnableCopyFileTo, true);
    flag(m_shouldEnableMoveFileTo, true);
    flag(m_shouldShowMenuIconOfCommonDir, true);
    flag(m_shouldEnableCommonDir, true);
    flag(m_shouldShowMenuIconOfFileIcon, true);
    flag(m_shouldShowMenuIconOfToolbox, true);
    flag(m_shouldMergeImageFormatMenuItems, false);
    flag(m_shouldMergeOpenInAppMenuItems, false);
    flag(m_shouldMergeFinderMenuItems, false);

    // A missing key is passed on as null. When nothing comes back, the callers below use the
    // default list.
    auto list = [&](const char* key) {
        auto found = json.find(key);
        return JsonRead::dictionaryEntries(found == json.end() ? nullptr : &found->second);
    };
    auto newFiles = list("newFileList");
    m_newFileList = newFiles ? NewFileModel::listFromJson(*newFiles) : NewFileModel::defaultList();
    auto sendTo = list("sendFileToDirList");
    m_sendFileToDirList = sendTo ? PathModel::listFromJson(*sendTo) : PathModel::defaultSendFileToDirList();
    auto common = list("commonDirList");
    m_commonDirList = common ? PathModel::listFromJson(*common) : PathModel::defaultCommonDirList();
    auto icons = list("fileIconList");
    m_fileIconList = icons ? FileIconModel::listFromJson(*icons) : FileIconModel::defaultList();
    auto tools = list("toolboxList");
    if (tools) {
        auto toolbox = ToolModel::listFromJson(std::move(*tools));
        // The repair works on a local list, so the property is assigned once, already complete.
        // The default list does not go through it.
        repairToolbox(toolbox);
        m_toolboxList = std::move(toolbox);
    } else
        m_toolboxList = ToolModel::defaultList();
}
