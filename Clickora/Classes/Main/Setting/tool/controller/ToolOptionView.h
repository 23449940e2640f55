#pragma once

#include "NSView.h"
#include "ToolModel.h"

#include <functional>
#include <memory>

class NSButton;
class NSPopUpButton;

// The Toolbox table's option column: a pop-up of the tool's options (cut, direct delete, Terminal and iTerm2)
// with the chosen one selected, and for service tools a help button. Owned by its table row; main thread.
class ToolOptionView : public NSView {
    struct Passkey { };

public:
    using ChangedHandler = std::function<void(const ToolModelRef&)>;

    static std::shared_ptr<ToolOptionView> withFrame(const NSRect& frame = {});
    explicit ToolOptionView(Passkey, const NSRect& frame);

    const ToolModelRef& model() const { return m_model; }
    void setModel(ToolModelRef model) { m_model = std::move(model); }
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    // Shows the model's options (none: no pop-up) and the help button of a service tool.
    void showModel();
    void optionChanged(const NSObjectRef& sender);
    const std::shared_ptr<NSPopUpButton>& optionBtn();
    const std::shared_ptr<NSButton>& helpBtn();

    void layout() override;
    const SelectorTable* selectorTable() const override;

private:
    ToolModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<NSPopUpButton> m_optionBtn;
    std::shared_ptr<NSButton> m_helpBtn;
};
