#include "NewFileModel.h"

#include "Const.h"
#include "NSFileManager.h"

std::string NewFileModel::templateName() const
{
    if (m_suffix == "wps" || m_suffix == "et" || m_suffix == "dps") {
        std::string bundleName = "WPS_" + m_suffix;
        if (NSFileManager::defaultManager()->fileExistsAtPath(kNewFileTemplatesPath() + bundleName + "." + m_suffix))
            return bundleName;
    }
    return m_name;
}

Array NewFileModel::jsonList(const std::vector<NewFileModelRef>& list)
{
    Array json;
    json.reserve(list.size());
    for (auto& entry : list)
        json.push_back(entry->toJson());
    return json;
}

void NewFileModel::execute(const std::vector<std::string>&) const { }
