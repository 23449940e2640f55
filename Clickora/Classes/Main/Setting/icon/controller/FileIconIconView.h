#pragma once

#include "FileIconModel.h"
#include "NSView.h"

#include <memory>

class NSImageView;

// The File Icon table's picture column: the icon 25 points square in the middle of the cell; the page sets the
// picture. Owned by its table row; main thread.
class FileIconIconView : public NSView {
    struct Passkey { };

public:
    static std::shared_ptr<FileIconIconView> withFrame(const NSRect& frame = {});
    explicit FileIconIconView(Passkey, const NSRect& frame);

    const FileIconModelRef& model() const { return m_model; }
    void setModel(FileIconModelRef model) { m_model = std::move(model); }
    const std::shared_ptr<NSImageView>& iconView();

    void layout() override;

private:
    FileIconModelRef m_model;
    std::shared_ptr<NSImageView> m_iconView;
};
