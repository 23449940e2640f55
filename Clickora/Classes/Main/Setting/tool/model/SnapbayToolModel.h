#pragma once

#include "NSURL.h"
#include "ToolModel.h"

// A request to the screenshot application Snapbay.
class SnapbayToolModel : public ToolModel {
public:
    SnapbayToolModel(SnapbayToolType toolType, bool enable);
    explicit SnapbayToolModel(const Dictionary& json);

    SnapbayToolType toolType() const { return m_toolType; }
    void setToolType(SnapbayToolType type) { m_toolType = type; }

    // The logo of the installed edition.
    NSImageRef iconImage() const override;
    // The looked-up name, naming "Snapbay Pro" when the paid edition is installed.
    std::optional<std::string> showName() const override;
    // Whether the tool is offered for the selection; isForItems is false only for the background of a folder
    // window.
    bool isApplicable(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const;

    Dictionary toJson() const override;
    // Application only: hands the selection to the companion application.
    void execute(const std::vector<std::string>& urls) const;

private:
    SnapbayToolType m_toolType { SnapbayToolType::stickerAndMarkup };
};
