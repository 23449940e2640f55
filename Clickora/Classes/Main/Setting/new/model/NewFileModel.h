#pragma once

#include "NSImage.h"
#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <string>
#include <vector>

class NewFileModel;
using NewFileModelRef = std::shared_ptr<NewFileModel>;

// One entry of the New File submenu: a template named by the user and tied to a file-name suffix, whose file
// lies in the group's templates folder. The entry with the empty suffix asks the user for the file instead.
// Used on the menu-building thread or the application's main thread.
class NewFileModel : public NSObject {
public:
    NewFileModel(bool enable, std::string icon, std::string name, std::string suffix, bool mainMenu);
    // "enable" and "mainMenu" when Booleans (else false); "icon", "name", "suffix" when strings (else empty).
    explicit NewFileModel(const Dictionary& json);

    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    const std::string& icon() const { return m_icon; }
    void setIcon(std::string icon) { m_icon = std::move(icon); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& suffix() const { return m_suffix; }
    void setSuffix(std::string suffix) { m_suffix = std::move(suffix); }
    bool mainMenu() const { return m_mainMenu; }
    void setMainMenu(bool mainMenu) { m_mainMenu = mainMenu; }

    // The base name of the template's file; "WPS_<suffix>" for the WPS templates whose bundle file is in the
    // folder, else the name.
    std::string templateName() const;
    // The template's file name in the templates folder: the base name, a dot and the suffix (no dot for an
    // empty suffix).
    std::string templateFileName() const;
    // The bundle image named by `icon`, else the workspace icon of the template's file, at 16 by 16 points.
    NSImageRef iconImage() const;
    // Application only: makes a new file from this template in the folder of the selection.
    void execute(const std::vector<std::string>& urls) const;
    Dictionary toJson() const;

    static std::vector<NewFileModelRef> listFromJson(const std::vector<Dictionary>& json);
    static std::vector<NewFileModelRef> listFromJson(const std::vector<const Dictionary*>& json);
    // Application only.
    static Array jsonList(const std::vector<NewFileModelRef>& list);
    // The 16 templates of a new installation; fresh on every call.
    static std::vector<NewFileModelRef> defaultList();

private:
    bool m_enable { false };
    std::string m_icon;
    std::string m_name;
    std::string m_suffix;
    bool m_mainMenu { false };
};
