#pragma once

#include "ToolModel.h"

// A Finder operation of the toolbox (file information, cut, hide files, ...).
class FinderToolModel : public ToolModel {
public:
    FinderToolModel(FinderToolType finderToolType, bool enable);
    explicit FinderToolModel(const Dictionary& json);

    FinderToolType finderToolType() const { return m_finderToolType; }
    void setFinderToolType(FinderToolType type) { m_finderToolType = type; }

    Dictionary toJson() const override;

private:
    FinderToolType m_finderToolType { FinderToolType::fileInfo };
};
