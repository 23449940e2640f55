#pragma once

#include "NSView.h"
#include "PathModel.h"

#include <memory>

class NSImageView;

// The folder tables' icon column: the folder's icon 30 points square in the middle of the cell, loaded when
// the entry is set. Shared by the Send to and Common Folders pages; owned by its table row; main thread.
class SendIconView : public NSView {
    struct Passkey { };

public:
    static const std::string& identifier();
    static std::shared_ptr<SendIconView> withFrame(const NSRect& frame = {});
    explicit SendIconView(Passkey, const NSRect& frame);

    const PathModelRef& model() const { return m_model; }
    void setModel(PathModelRef model);
    const std::shared_ptr<NSImageView>& iconView();

    void layout() override;

private:
    PathModelRef m_model;
    std::shared_ptr<NSImageView> m_iconView;
};
