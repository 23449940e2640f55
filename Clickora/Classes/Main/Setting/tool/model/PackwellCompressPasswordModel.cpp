/*
 * Turns stored password-book dictionaries into objects, one for each entry and in the same order.
 * Entries without a name or password are kept too, so a caller must filter with isUsable.
 */
#include "PackwellCompressPasswordModel.h"

#include "JsonRead.h"

PackwellCompressPasswordModel::PackwellCompressPasswordModel(const Dictionary& json)
    : m_name(JsonRead::string(json, "name").value_or(""))
    , m_password(JsonRead::string(json, "password").value_or(""))
{
}

std::vector<PackwellCompressPasswordModelRef> PackwellCompressPasswordModel::listFromJson(
    const std::vector<Dictionary>& json)
{
    std::vector<PackwellCompressPasswordModelRef> list;
    list.reserve(json.size());
    for (auto& entry : json)
        list.push_back(makeObject<PackwellCompressPasswordModel>(entry));
    return list;
}
