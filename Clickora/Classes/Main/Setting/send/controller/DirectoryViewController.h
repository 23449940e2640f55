#pragma once

#include "PathListViewController.h"

#include <optional>

// The "Common Folders" page: the folders the menu of a folder's background offers, with the "Show Icon" and
// "Enable common directories" boxes. It reloads when a folder was added from the Finder's toolbox, and a row
// dragged out of the application offers the folder's file URL.
class DirectoryViewController : public PathListViewController {
public:
    DirectoryViewController();
    ~DirectoryViewController() override;

    void showIcon(const NSObjectRef& sender) { setFlag(0, sender); }
    void enableChanged(const NSObjectRef& sender) { setFlag(1, sender); }
    const std::shared_ptr<NSButton>& showIconBtn() { return flagBtn(0); }
    const std::shared_ptr<NSButton>& enableBtn() { return flagBtn(1); }

    void viewDidLoad() override;
    const SelectorTable* selectorTable() const override;
    std::optional<DragPasteboard::Item> pasteboardWriterForRow(NSTableView&, long row) override;

protected:
    const std::vector<PathModelRef>& list(const Config&) const override;
    void setList(Config&, std::vector<PathModelRef>) const override;
    std::vector<PathModelRef> defaultList() const override;

private:
    // Receives the toolbox's notification for the page (whose own reference is gone in its destructor).
    NSObjectRef m_observer { makeObject<NSObject>() };
};
