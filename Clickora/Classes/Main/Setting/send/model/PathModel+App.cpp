#include "PathModel.h"

Array PathModel::jsonList(const std::vector<PathModelRef>& list)
{
    Array json;
    json.reserve(list.size());
    for (auto& entry : list)
        json.push_back(entry->toJson());
    return json;
}

void PathModel::execute(const std::vector<std::string>&, int) const { }
