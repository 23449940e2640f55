#pragma once

#include "PathListViewController.h"

// The "Send to..." page: the folders of the move and copy submenus, with the "Show Icon", "Enable move file
// to" and "Enable copy file to" boxes.
class SendViewController : public PathListViewController {
public:
    SendViewController();

    void showIcon(const NSObjectRef& sender) { setFlag(0, sender); }
    void enableMoveFile(const NSObjectRef& sender) { setFlag(1, sender); }
    void enableCopyFile(const NSObjectRef& sender) { setFlag(2, sender); }
    const std::shared_ptr<NSButton>& showIconBtn() { return flagBtn(0); }
    const std::shared_ptr<NSButton>& moveBtn() { return flagBtn(1); }
    const std::shared_ptr<NSButton>& copyBtn() { return flagBtn(2); }

    const SelectorTable* selectorTable() const override;

protected:
    const std::vector<PathModelRef>& list(const Config&) const override;
    void setList(Config&, std::vector<PathModelRef>) const override;
    std::vector<PathModelRef> defaultList() const override;
};
