#pragma once

#include "NSView.h"
#include "QZPermissionModel.h"

class NSButton;
class NSImageView;
class NSTextField;

// One row of the permission window: the permission's icon, a check box showing whether it is granted (its
// title names the permission), an optional explanation line and an "Authorize" button that opens the privacy
// pane. Owned by the window's box; main thread.
class QZPermissionItem : public NSView {
public:
    // Makes the row with its subviews: icon, check box, info label, authorize button.
    static std::shared_ptr<QZPermissionItem> create(const NSRect& frame = {});
    explicit QZPermissionItem(const NSRect& frame);

    const std::shared_ptr<NSImageView>& iconView() const { return m_iconView; }
    const std::shared_ptr<NSButton>& checkBtn() const { return m_checkBtn; }
    const std::shared_ptr<NSTextField>& infoLabel() const { return m_infoLabel; }
    const std::shared_ptr<NSButton>& authBtn() const { return m_authBtn; }
    const QZPermissionModelRef& model() const { return m_model; }
    void setModel(QZPermissionModelRef model) { m_model = std::move(model); }

    // Shows the model's icon, title and explanation, then its state.
    void reloadModel();
    // Probes the row's permission and shows the result; true when granted (`none` never is).
    bool refreshAuthState();
    void checkBtnClick();
    void authBtnClick();

    bool isFlipped() const override { return true; }
    void layout() override;
    const SelectorTable* selectorTable() const override;

private:
    void install();

    std::shared_ptr<NSImageView> m_iconView;
    std::shared_ptr<NSButton> m_checkBtn;
    std::shared_ptr<NSTextField> m_infoLabel;
    std::shared_ptr<NSButton> m_authBtn;
    QZPermissionModelRef m_model;
};
