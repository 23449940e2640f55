#pragma once

#include "NSView.h"
#include "ToolModel.h"

#include <memory>

class NSImageView;

// The Toolbox table's icon column: the tool's menu icon, 20 points square in the middle of the cell. Owned by
// its table row; main thread.
class ToolIconView : public NSView {
    struct Passkey { };

public:
    static std::shared_ptr<ToolIconView> withFrame(const NSRect& frame = {});
    explicit ToolIconView(Passkey, const NSRect& frame);

    const ToolModelRef& model() const { return m_model; }
    // Also shows the model's icon.
    void setModel(ToolModelRef model);
    const std::shared_ptr<NSImageView>& iconView();

    void layout() override;

private:
    ToolModelRef m_model;
    std::shared_ptr<NSImageView> m_iconView;
};
