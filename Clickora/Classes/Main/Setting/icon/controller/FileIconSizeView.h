#pragma once

#include "FileIconModel.h"
#include "NSView.h"

#include <memory>

class NSTextField;

// The File Icon table's size column: the pixel size of the icon's first representation ("512 x 512"), empty
// for data that is no picture. Owned by its table row; main thread.
class FileIconSizeView : public NSView {
    struct Passkey { };

public:
    static std::shared_ptr<FileIconSizeView> withFrame(const NSRect& frame = {});
    explicit FileIconSizeView(Passkey, const NSRect& frame);

    const FileIconModelRef& model() const { return m_model; }
    void setModel(FileIconModelRef model) { m_model = std::move(model); }
    // Shows the model's pixel size.
    void refreshSize();
    const std::shared_ptr<NSTextField>& titleLabel();

    void layout() override;

private:
    FileIconModelRef m_model;
    std::shared_ptr<NSTextField> m_titleLabel;
};
