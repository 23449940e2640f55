#pragma once

#include "BaseViewController.h"
#include "NSTableView.h"
#include "PathModel.h"

#include <memory>
#include <string>
#include <vector>

class BaseTableView;
class Config;
class NSButton;
class NSScrollView;

// The folder-list pages ("Send to..." and "Common Folders"): the folders as a table (icon, stored path, name)
// with adding folders through an open panel, removing, a reset to the built-in folders, reordering by drag and
// the page's check boxes, each one flag of the settings. Rows are the settings' own entries; every change is
// stored at once. Owned by the settings window's tab view; main thread.
class PathListViewController : public BaseViewController, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    const std::vector<PathModelRef>& dataArr() const { return m_dataArr; }
    void setDataArr(std::vector<PathModelRef> list) { m_dataArr = std::move(list); }

    // Loads the check boxes and the rows from the settings.
    void refresh();
    void add();
    void remove();
    void reset();

    const std::shared_ptr<NSScrollView>& scrollView();
    const std::shared_ptr<BaseTableView>& tableView();
    const std::shared_ptr<NSButton>& addBtn();
    const std::shared_ptr<NSButton>& removeBtn();
    const std::shared_ptr<NSButton>& resetBtn();
    // The page's check boxes in the order of its flags.
    const std::shared_ptr<NSButton>& flagBtn(std::size_t index);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidLayout() override;

    long numberOfRowsInTableView(NSTableView&) override;
    std::shared_ptr<NSView> viewForTableColumn(NSTableView&, const NSTableColumnRef&, long row) override;
    bool writeRowsWithIndexes(NSTableView&, const NSIndexSet&, DragPasteboard&) override;
    unsigned validateDrop(NSTableView&, NSDraggingInfo&, long& row, NSTableViewDropOperation&) override;
    bool acceptDrop(NSTableView&, NSDraggingInfo&, long row, NSTableViewDropOperation) override;
    void tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&) override;

protected:
    struct Flag {
        // Localisation key of the check box.
        std::string title;
        // The page's action of the check box.
        std::string action;
        bool (Config::*get)() const;
        void (Config::*set)(bool);
    };
    struct Options {
        std::vector<Flag> flags;
        std::string addTitle;
        // How much lower than the page the table is.
        CGFloat tableInset;
        // Log prefixes: an added folder, and the drag's failures.
        std::string addedLog;
        std::string dragLog;
    };
    explicit PathListViewController(Options);

    virtual const std::vector<PathModelRef>& list(const Config&) const = 0;
    virtual void setList(Config&, std::vector<PathModelRef>) const = 0;
    virtual std::vector<PathModelRef> defaultList() const = 0;
    // Stores the flag at the index from the sending check box.
    void setFlag(std::size_t index, const NSObjectRef& sender);

private:
    std::weak_ptr<PathListViewController> weakSelf();

    Options m_options;
    std::vector<PathModelRef> m_dataArr;
    std::shared_ptr<NSScrollView> m_scrollView;
    std::shared_ptr<BaseTableView> m_tableView;
    std::shared_ptr<NSButton> m_addBtn, m_removeBtn, m_resetBtn;
    std::vector<std::shared_ptr<NSButton>> m_flagBtns;
};
