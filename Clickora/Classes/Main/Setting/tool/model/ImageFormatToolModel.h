#pragma once

#include "NSURL.h"
#include "ToolModel.h"

// An image-format conversion of the toolbox.
class ImageFormatToolModel : public ToolModel {
public:
    ImageFormatToolModel(ImageFormatToolType format, bool enable);
    explicit ImageFormatToolModel(const Dictionary& json);

    ImageFormatToolType format() const { return m_format; }
    void setFormat(ImageFormatToolType format) { m_format = format; }

    // Whether the tool is offered for the selection; isForItems is false only for the background of a folder
    // window.
    bool isApplicable(const std::vector<std::shared_ptr<NSURL>>& urls, bool isForItems) const;

    Dictionary toJson() const override;
    // Application only: converts the selected images (or makes icons of the first), then plays the success
    // or failure sound.
    void execute(const std::vector<std::string>& urls) const;

private:
    ImageFormatToolType m_format { ImageFormatToolType::webp };
};
