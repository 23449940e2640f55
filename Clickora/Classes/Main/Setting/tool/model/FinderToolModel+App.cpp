#include "FinderToolModel.h"

void FinderToolModel::execute(const std::vector<std::string>&) const { }
