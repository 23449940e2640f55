#pragma once

#include "NSTextFieldDelegate.h"
#include "NSView.h"
#include "ToolModel.h"

#include <functional>
#include <memory>
#include <string>

class NSTextField;

// The Toolbox table's name column: the tool's display name, editable (by double click) except for service and
// archive tools. Ending an edit that changed the text stores it as the tool's name and reports the tool; an
// edit that left the shown text as it was stores nothing. Owned by its table row; main thread.
class ToolNameView : public NSView, public NSTextFieldDelegate {
    struct Passkey { };

public:
    using ChangedHandler = std::function<void(const ToolModelRef&)>;

    static std::shared_ptr<ToolNameView> withFrame(const NSRect& frame = {});
    explicit ToolNameView(Passkey, const NSRect& frame);

    const ToolModelRef& model() const { return m_model; }
    void setModel(ToolModelRef model) { m_model = std::move(model); }
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    // Shows the model's display name and whether it may be edited.
    void showModel();
    void controlTextDidEndEditing(const std::shared_ptr<NSNotification>&) override;
    const std::shared_ptr<NSTextField>& nameLabel();

    void layout() override;

private:
    ToolModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<NSTextField> m_nameLabel;
    // The text the field showed for the model, to tell an edit from a look.
    std::string m_shownName;
};
