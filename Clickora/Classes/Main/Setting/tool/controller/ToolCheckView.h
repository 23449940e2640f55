#pragma once

#include "NSView.h"
#include "ToolModel.h"

#include <functional>
#include <memory>

class NSButton;

// The Toolbox table's enable column: a check box for the tool's `enable`, greyed out for service tools. A click
// writes the tool and reports it. Owned by its table row; main thread.
class ToolCheckView : public NSView {
    struct Passkey { };

public:
    using ChangedHandler = std::function<void(const ToolModelRef&)>;

    static std::shared_ptr<ToolCheckView> withFrame(const NSRect& frame = {});
    explicit ToolCheckView(Passkey, const NSRect& frame);

    const ToolModelRef& model() const { return m_model; }
    // Also shows the model.
    void setModel(ToolModelRef model);
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    void checkBoxChanged(const NSObjectRef& sender);
    const std::shared_ptr<NSButton>& checkBtn();

    void layout() override;
    const SelectorTable* selectorTable() const override;

private:
    ToolModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<NSButton> m_checkBtn;
};
