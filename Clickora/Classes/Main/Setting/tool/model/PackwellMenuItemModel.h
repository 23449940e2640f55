#pragma once

#include "NSObject.h"
#include "ToolType.h"
#include "Value.h"

#include <memory>
#include <vector>

class PackwellMenuItemModel;
using PackwellMenuItemModelRef = std::shared_ptr<PackwellMenuItemModel>;

// One entry of the archive application's own context-menu layout, as that application stores it under
// "rightMenu": the action, whether it is offered and whether it stands at the top level. Read only here.
class PackwellMenuItemModel : public NSObject {
public:
    PackwellMenuItemModel() = default;
    // "item" naming a case, "enable" and "mainMenu" Booleans; anything else takes the first case and false.
    explicit PackwellMenuItemModel(const Dictionary& json);

    PackwellRightMenuItem item() const { return m_item; }
    void setItem(PackwellRightMenuItem item) { m_item = item; }
    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    bool mainMenu() const { return m_mainMenu; }
    void setMainMenu(bool mainMenu) { m_mainMenu = mainMenu; }

    static std::vector<PackwellMenuItemModelRef> listFromJson(const std::vector<Dictionary>& json);

private:
    PackwellRightMenuItem m_item { PackwellRightMenuItem::decompressToCurrentFolder };
    bool m_enable { false };
    bool m_mainMenu { false };
};
