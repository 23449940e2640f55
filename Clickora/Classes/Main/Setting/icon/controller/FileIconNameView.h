#pragma once

#include "FileIconModel.h"
#include "NSTextFieldDelegate.h"
#include "NSView.h"

#include <functional>
#include <memory>

class QZTextField;

// The File Icon table's name column: the icon's name, edited by double click; the page sets the text. Ending an
// edit that changed it stores the text (an empty one included) and reports the icon. Owned by its table row;
// main thread.
class FileIconNameView : public NSView, public NSTextFieldDelegate {
    struct Passkey { };

public:
    using ChangedHandler = std::function<void(const FileIconModelRef&)>;

    static std::shared_ptr<FileIconNameView> withFrame(const NSRect& frame = {});
    explicit FileIconNameView(Passkey, const NSRect& frame);

    const FileIconModelRef& model() const { return m_model; }
    void setModel(FileIconModelRef model) { m_model = std::move(model); }
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    void controlTextDidEndEditing(const std::shared_ptr<NSNotification>&) override;
    const std::shared_ptr<QZTextField>& nameLabel();

    void layout() override;

private:
    FileIconModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<QZTextField> m_nameLabel;
};
