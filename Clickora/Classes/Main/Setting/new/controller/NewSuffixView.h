#pragma once

#include "NSView.h"
#include "NewFileModel.h"

#include <memory>

class NSTextField;

// The New File table's suffix column: the template's file-name extension, centred; the page sets the text.
// Owned by its table row; main thread.
class NewSuffixView : public NSView {
    struct Passkey { };

public:
    static const std::string& identifier();
    static std::shared_ptr<NewSuffixView> withFrame(const NSRect& frame = {});
    explicit NewSuffixView(Passkey, const NSRect& frame);

    const NewFileModelRef& model() const { return m_model; }
    void setModel(NewFileModelRef model) { m_model = std::move(model); }
    const std::shared_ptr<NSTextField>& titleLabel();

    void layout() override;

private:
    NewFileModelRef m_model;
    std::shared_ptr<NSTextField> m_titleLabel;
};
