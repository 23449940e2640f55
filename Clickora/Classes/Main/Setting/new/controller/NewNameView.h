#pragma once

#include "NSTextFieldDelegate.h"
#include "NSView.h"
#include "NewFileModel.h"

#include <functional>
#include <memory>

class QZTextField;

// The New File table's display-name column, edited by double click; the page sets the text. Ending an edit
// that changed the text asks the handler, and the template takes the new name only when the handler keeps it.
// Owned by its table row; main thread.
class NewNameView : public NSView, public NSTextFieldDelegate {
    struct Passkey { };

public:
    // Answers whether the cell keeps the new text.
    using ChangedHandler = std::function<bool(const NewFileModelRef&, const std::string&)>;

    static const std::string& identifier();
    static std::shared_ptr<NewNameView> withFrame(const NSRect& frame = {});
    explicit NewNameView(Passkey, const NSRect& frame);

    const NewFileModelRef& model() const { return m_model; }
    void setModel(NewFileModelRef model) { m_model = std::move(model); }
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    void controlTextDidEndEditing(const std::shared_ptr<NSNotification>&) override;
    const std::shared_ptr<QZTextField>& nameLabel();

    void layout() override;

private:
    NewFileModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<QZTextField> m_nameLabel;
};
