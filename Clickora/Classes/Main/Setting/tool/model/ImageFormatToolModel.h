#pragma once

#include "ToolModel.h"

// An image-format conversion of the toolbox.
class ImageFormatToolModel : public ToolModel {
public:
    ImageFormatToolModel(ImageFormatToolType format, bool enable);
    explicit ImageFormatToolModel(const Dictionary& json);

    ImageFormatToolType format() const { return m_format; }
    void setFormat(ImageFormatToolType format) { m_format = format; }

    Dictionary toJson() const override;

private:
    ImageFormatToolType m_format { ImageFormatToolType::webp };
};
