#pragma once

#include "NSTextFieldDelegate.h"
#include "NSView.h"
#include "PathModel.h"

#include <functional>
#include <memory>

class QZTextField;

// The folder tables' display-name column: the user's name for the folder, or the folder's own display name
// when there is none; edited by double click. Ending an edit that changed what is shown stores the text (an
// empty text clears the name) and reports the entry. Shared by the Send to and Common Folders pages; owned by
// its table row; main thread.
class SendNameView : public NSView, public NSTextFieldDelegate {
    struct Passkey { };

public:
    using ChangedHandler = std::function<void(const PathModelRef&)>;

    static const std::string& identifier();
    static std::shared_ptr<SendNameView> withFrame(const NSRect& frame = {});
    explicit SendNameView(Passkey, const NSRect& frame);

    const PathModelRef& model() const { return m_model; }
    void setModel(PathModelRef model);
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    void commitEdit();
    const std::shared_ptr<QZTextField>& nameLabel();

    void controlTextDidEndEditing(const std::shared_ptr<NSNotification>&) override;
    void layout() override;

private:
    std::string shownName() const;

    PathModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<QZTextField> m_nameLabel;
};
