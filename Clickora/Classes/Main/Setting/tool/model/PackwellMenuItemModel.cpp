/*
 * Reads stored menu entries into objects, keeping their number and order, so positions in the list
 * match positions in the input.
 */
#include "PackwellMenuItemModel.h"

#include "JsonRead.h"

PackwellMenuItemModel::PackwellMenuItemModel(const Dictionary& json)
{
    auto raw = JsonRead::string(json, "item");
    // An unknown action looks the same as a real first case, but it stays disabled unless its
    // entry sets "enable" to true.
    m_item = (raw ? fromRaw<PackwellRightMenuItem>(*raw) : std::nullopt)
                 .value_or(PackwellRightMenuItem::decompressToCurrentFolder);
    m_enable = JsonRead::boolean(json, "enable").value_or(false);
    m_mainMenu = JsonRead::boolean(json, "mainMenu").value_or(false);
}

std::vector<PackwellMenuItemModelRef> PackwellMenuItemModel::listFromJson(const std::vector<Dictionary>& json)
{
    std::vector<PackwellMenuItemModelRef> list;
    list.reserve(json.size());
    for (auto& entry : json)
        list.push_back(makeObject<PackwellMenuItemModel>(entry));
    return list;
}
