#pragma once

#include "FileIconModel.h"
#include "NSView.h"

#include <functional>
#include <memory>

class NSButton;

// The File Icon table's enable column: a check box for the icon's `enable`; the page sets its state. A click
// writes the icon and reports it. Owned by its table row; main thread.
class FileIconCheckView : public NSView {
    struct Passkey { };

public:
    using ChangedHandler = std::function<void(const FileIconModelRef&)>;

    static std::shared_ptr<FileIconCheckView> withFrame(const NSRect& frame = {});
    explicit FileIconCheckView(Passkey, const NSRect& frame);

    const FileIconModelRef& model() const { return m_model; }
    void setModel(FileIconModelRef model) { m_model = std::move(model); }
    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }

    void checkBoxChanged(const NSObjectRef& sender);
    const std::shared_ptr<NSButton>& checkBtn();

    void layout() override;
    const SelectorTable* selectorTable() const override;

private:
    FileIconModelRef m_model;
    ChangedHandler m_changedHandler;
    std::shared_ptr<NSButton> m_checkBtn;
};
