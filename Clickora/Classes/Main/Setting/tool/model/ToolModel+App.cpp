/*
 * Supplies the parts of ToolModel that only the application uses: the option titles of a tool and
 * the stored form of a whole list.
 */
#include "FinderToolModel.h"
#include "OpenInAppToolModel.h"
#include "StringLocal.h"

std::optional<std::vector<std::string>> ToolModel::options() const
{
    auto lookedUp = [](const char* first, const char* second) {
        return std::optional<std::vector<std::string>>({ String::local(first), String::local(second) });
    };
    // The base class holds no operation or application name, so the concrete class is found by
    // cast; a tool without a choice falls through to none.
    if (auto* finder = dynamic_cast<const FinderToolModel*>(this)) {
        if (finder->finderToolType() == FinderToolType::cut)
            return lookedUp("Do Not Hide Files When Cutting", "Hide Files When Cutting");
        if (finder->finderToolType() == FinderToolType::deleteDirectly)
            return lookedUp("Require Confirmation", "Do Not Require Confirmation");
    } else if (auto* app = dynamic_cast<const OpenInAppToolModel*>(this)) {
        if (app->appName() == "Terminal" || app->appName() == "iTerm2")
            return lookedUp("Open in New Tab", "Open in New Window");
    }
    return std::nullopt;
}

Array ToolModel::jsonList(const ToolModelList& list)
{
    Array json;
    json.reserve(list.size());
    // toJson is virtual, so each record adds its own keys; the list must hold no null pointers.
    for (auto& tool : list)
        json.push_back(tool->toJson());
    return json;
}
