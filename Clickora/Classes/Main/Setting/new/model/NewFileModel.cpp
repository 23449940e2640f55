/*
 * Carries one file template as five plain values between a settings dictionary, the built-in list
 * and the menu. The template's file name is not stored but worked out from name and suffix on
 * request, and the icon lookup uses the same result, so a changed name or suffix takes effect in
 * both at once.
 */
#include "NewFileModel.h"

#include "Const.h"
#include "JsonRead.h"
#include "MenuImage.h"
#include "MenuModelServices.h"
#include "NSFileManager.h"
#include "StringLocal.h"

NewFileModel::NewFileModel(bool enable, std::string icon, std::string name, std::string suffix, bool mainMenu)
    : m_enable(enable)
    , m_icon(std::move(icon))
    , m_name(std::move(name))
    , m_suffix(std::move(suffix))
    , m_mainMenu(mainMenu)
{
}

NewFileModel::NewFileModel(const Dictionary& json)
    : m_enable(JsonRead::boolean(json, "enable").value_or(false))
    , m_icon(JsonRead::string(json, "icon").value_or(""))
    , m_name(JsonRead::string(json, "name").value_or(""))
    , m_suffix(JsonRead::string(json, "suffix").value_or(""))
    , m_mainMenu(JsonRead::boolean(json, "mainMenu").value_or(false))
{
}

NSImageRef NewFileModel::iconImage() const
{
    if (!m_icon.empty())
        return NSImage::imageNamed(m_icon);
    // Without an icon name the template's own file decides the picture, so the path follows the
    // WPS lookup in templateName().
    auto icon = MenuModelServices::shared().iconForFile(kNewFileTemplatesPath() + templateFileName());
    // The workspace icon is returned as it came when redrawing yields nothing.
    if (auto redrawn = redrawnImage(icon))
        return redrawn;
    return icon;
}

std::string NewFileModel::templateName() const
{
    // The file is looked for on each call, so the answer can change while the model stays the
    // same. Suffix "et" gives "WPS_et" if "WPS_et.et" is in the folder, and the entry's name
    // otherwise.
    if (m_suffix == "wps" || m_suffix == "et" || m_suffix == "dps") {
        std::string bundleName = "WPS_" + m_suffix;
        if (NSFileManager::defaultManager()->fileExistsAtPath(kNewFileTemplatesPath() + bundleName + "." + m_suffix))
            return bundleName;
    }
    return m_name;
}

std::string NewFileModel::templateFileName() const
{
    // "TXT" with suffix "txt" becomes "TXT.txt".
    return m_suffix.empty() ? templateName() : templateName() + "." + m_suffix;
}

Dictionary NewFileModel::toJson() const
{
    // The dictionary constructor reads these same keys; one renamed on one side only would load as
    // false or empty.
    return {
        { "enable", m_enable },
        { "icon", m_icon },
        { "name", m_name },
        { "suffix", m_suffix },
        { "mainMenu", m_mainMenu },
    };
}

std::vector<NewFileModelRef> NewFileModel::listFromJson(const std::vector<Dictionary>& json)
{
    return listFromJson(JsonRead::entriesOf(json));
}

std::vector<NewFileModelRef> NewFileModel::listFromJson(const std::vector<const Dictionary*>& json)
{
    return JsonRead::records<NewFileModel>(json);
}

std::vector<NewFileModelRef> NewFileModel::defaultList()
{
    struct Entry {
        bool enable;
        const char* icon;
        const char* name;
        // True when the name is a localisation key, false when it is stored as written.
        bool lookedUp;
        const char* suffix;
    };
    static const Entry entries[] = {
        { true, "", "Create custom new file", true, "" },
        { true, "txt", "TXT", false, "txt" },
        { true, "rtf", "RTF", false, "rtf" },
        { true, "xml", "XML", false, "xml" },
        { true, "docx", "Word", false, "docx" },
        { true, "xlsx", "Excel", false, "xlsx" },
        { true, "pptx", "PPT", false, "pptx" },
        { true, "wps", "WPS Writer", true, "wps" },
        { true, "et", "WPS Spreadsheet", true, "et" },
        { true, "dps", "WPS Presentation", true, "dps" },
        { false, "pages", "Pages", false, "pages" },
        { false, "numbers", "Numbers", false, "numbers" },
        { false, "key", "Keynote", false, "key" },
        { false, "ai", "Ai", false, "ai" },
        { false, "psd", "PSD", false, "psd" },
        { false, "md", "Markdown", false, "md" },
    };
    std::vector<NewFileModelRef> list;
    for (auto& entry : entries) {
        // The localised text itself becomes the stored name, so an entry keeps the wording it was
        // created with.
        list.push_back(makeObject<NewFileModel>(entry.enable, entry.icon,
            entry.lookedUp ? String::local(entry.name) : std::string(entry.name), entry.suffix, false));
    }
    return list;
}
