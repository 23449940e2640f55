#pragma once

#include "NSView.h"
#include "NewFileModel.h"

#include <memory>

class NSImageView;

// The New File table's icon column: the template's icon 25 points square in the middle of the cell; the page
// sets the picture. Owned by its table row; main thread.
class NewIconView : public NSView {
    struct Passkey { };

public:
    static const std::string& identifier();
    static std::shared_ptr<NewIconView> withFrame(const NSRect& frame = {});
    explicit NewIconView(Passkey, const NSRect& frame);

    const NewFileModelRef& model() const { return m_model; }
    void setModel(NewFileModelRef model) { m_model = std::move(model); }
    const std::shared_ptr<NSImageView>& iconView();

    void layout() override;

private:
    NewFileModelRef m_model;
    std::shared_ptr<NSImageView> m_iconView;
};
