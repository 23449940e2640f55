#pragma once

#include "JsonRead.h"
#include "NSImage.h"
#include "NSObject.h"
#include "ToolType.h"
#include "Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ToolModel;
using ToolModelRef = std::shared_ptr<ToolModel>;
using ToolModelList = std::vector<ToolModelRef>;

// One entry of the toolbox list: its kind, whether it is shown, its title key, icon and chosen option. Records
// have identity (positions are found by comparing objects) and serialise to the dictionary stored inside the
// settings' "toolboxList". Used on the thread that builds the menu or on the application's main thread.
class ToolModel : public NSObject {
public:
    ~ToolModel() override;

    ToolType type() const { return m_type; }
    void setType(ToolType type) { m_type = type; }
    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string> name) { m_name = std::move(name); }
    const std::optional<std::string>& icon() const { return m_icon; }
    void setIcon(std::optional<std::string> icon) { m_icon = std::move(icon); }
    // Application only: the option titles (looked up), for cut, permanent delete, Terminal and iTerm2.
    std::optional<std::vector<std::string>> options() const;
    const std::optional<std::int64_t>& selectOptionIndex() const { return m_selectOptionIndex; }
    void setSelectOptionIndex(std::optional<std::int64_t> index) { m_selectOptionIndex = index; }

    // The bundle image named by `icon`; nullptr when there is none.
    virtual NSImageRef iconImage() const;
    // The looked-up `name`; none when it is absent or empty.
    virtual std::optional<std::string> showName() const;
    // The dictionary form: the base keys, then the class's own.
    virtual Dictionary toJson() const;
    // Reads icon, enable, name, selectOptionIndex and type from a dictionary; subclass fields stay.
    void setupWith(const Dictionary& json);

    // The 59 tools of a new installation, in menu order.
    static ToolModelList defaultList();
    // The records of a stored list, with "Dissolve Folder" and "Set as Wallpaper" added when missing;
    // dictionaries without a valid "type" are dropped.
    static ToolModelList listFromJson(const std::vector<Dictionary>& json);
    static ToolModelList listFromJson(std::vector<const Dictionary*> json);
    // Application only: the dictionary form of every record, in order.
    static Array jsonList(const ToolModelList& list);

protected:
    ToolModel() = default;

private:
    ToolType m_type { ToolType::finder };
    bool m_enable { false };
    std::optional<std::string> m_name;
    std::optional<std::string> m_icon;
    std::optional<std::int64_t> m_selectOptionIndex;
};

// "Snapbay_Pro_logo" when the screenshot application's paid edition is installed, else "Snapbay_logo".
NSImageRef snapbayLogo();
// "Packwell_Pro_logo" when the archive application's paid edition is installed, else "Packwell_logo".
NSImageRef packwellLogo();
