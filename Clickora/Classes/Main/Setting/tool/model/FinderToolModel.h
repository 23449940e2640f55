#pragma once

#include "NSURL.h"
#include "ToolModel.h"

// A Finder operation of the toolbox (file information, cut, hide files, ...).
class FinderToolModel : public ToolModel {
public:
    FinderToolModel(FinderToolType finderToolType, bool enable);
    explicit FinderToolModel(const Dictionary& json);

    FinderToolType finderToolType() const { return m_finderToolType; }
    void setFinderToolType(FinderToolType type) { m_finderToolType = type; }

    // Whether the operation is offered for the selection; isForItems is false only for the background of a
    // folder window. Reads the file system and, for cut, the pending cut in the group suite.
    bool isApplicable(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const;

    Dictionary toJson() const override;
    // Application only: carries the tool out on the selected paths.
    void execute(const std::vector<std::string>& urls) const;

    // Application only: the digest the hash item's tag names, of every selected file, shown in one alert
    // from which the text can be copied. Asks for access to the folder of each selected file first.
    static void executeFileInfo(MenuItemTag tag, const std::vector<std::string>& urls);
    static void showFileHash(bool granted, const std::vector<std::string>& urls, MenuItemTag tag);

private:
    FinderToolType m_finderToolType { FinderToolType::fileInfo };
};

// The paths waiting to be pasted: the group key "FileCut" when it holds a list of strings, else none.
std::vector<std::string> pendingCutPaths();
