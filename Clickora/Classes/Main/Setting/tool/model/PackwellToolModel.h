#pragma once

#include "NSURL.h"
#include "ToolModel.h"

// A request to the archive application Packwell.
class PackwellToolModel : public ToolModel {
public:
    PackwellToolModel(PackwellToolType toolType, bool enable);
    explicit PackwellToolModel(const Dictionary& json);

    PackwellToolType toolType() const { return m_toolType; }
    void setToolType(PackwellToolType type) { m_toolType = type; }

    // The logo of the installed edition, whatever `icon` holds.
    NSImageRef iconImage() const override;
    // The title of the tool's item for the selection, naming the archive that compressing would create;
    // none when the tool is not offered.
    std::optional<std::string> menuTitle(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const;

    Dictionary toJson() const override;
    // Application only: hands the selection to the companion application.
    void execute(const std::vector<std::string>& urls) const;

private:
    PackwellToolType m_toolType { PackwellToolType::compress7Z };
};
