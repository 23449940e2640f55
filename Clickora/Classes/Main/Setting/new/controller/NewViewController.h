#pragma once

#include "BaseViewController.h"
#include "NSTableView.h"
#include "NewFileModel.h"

#include <memory>
#include <string>
#include <vector>

class BaseTableView;
class NSButton;
class NSScrollView;
class NSURL;
class NewCheckHeadView;

// The "New File" page: the templates as a table (enable, icon, display name, suffix, main menu) with adding
// template files, renaming, removing, a reset to the built-in templates, reordering by drag and the three
// new-file flags. The templates folder follows the list: an added template is copied in, a rename renames its
// file, a removal deletes it. Rows are the settings' own entries; every change is stored at once. Owned by the
// settings window's tab view; main thread.
class NewViewController : public BaseViewController, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    const std::vector<NewFileModelRef>& dataArr() const { return m_dataArr; }
    void setDataArr(std::vector<NewFileModelRef> list) { m_dataArr = std::move(list); }

    // Loads the flags and the rows from the settings.
    void refresh();
    void addTemplate();
    void removeTemplate();
    void resetTemplate();
    void showIcon(const NSObjectRef& sender);
    void soundOpen(const NSObjectRef& sender);
    void autoOpen(const NSObjectRef& sender);

    const std::shared_ptr<NSScrollView>& scrollView();
    const std::shared_ptr<BaseTableView>& tableView();
    const std::shared_ptr<NewCheckHeadView>& allCheckView() const { return m_allCheckView; }
    const std::shared_ptr<NSButton>& addBtn();
    const std::shared_ptr<NSButton>& removeBtn();
    const std::shared_ptr<NSButton>& helpBtn();
    const std::shared_ptr<NSButton>& resetBtn();
    const std::shared_ptr<NSButton>& showIconBtn();
    const std::shared_ptr<NSButton>& soundBtn();
    const std::shared_ptr<NSButton>& autoOpenBtn();
    const std::shared_ptr<NSButton>& rightMenuHelpBtn();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;
    void viewDidLayout() override;
    const SelectorTable* selectorTable() const override;

    long numberOfRowsInTableView(NSTableView&) override;
    std::shared_ptr<NSView> viewForTableColumn(NSTableView&, const NSTableColumnRef&, long row) override;
    bool writeRowsWithIndexes(NSTableView&, const NSIndexSet&, DragPasteboard&) override;
    unsigned validateDrop(NSTableView&, NSDraggingInfo&, long& row, NSTableViewDropOperation&) override;
    bool acceptDrop(NSTableView&, NSDraggingInfo&, long row, NSTableViewDropOperation) override;
    void tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&) override;

private:
    std::weak_ptr<NewViewController> weakSelf();
    void showAllEnabled();
    void showError(const std::string& key, double seconds);
    // Copies the chosen files in and appends their rows; a duplicate is shown and skipped.
    void addTemplates(const std::vector<std::shared_ptr<NSURL>>& urls);
    bool rename(const NewFileModelRef& entry, const std::string& name);

    std::vector<NewFileModelRef> m_dataArr;
    std::shared_ptr<NSScrollView> m_scrollView;
    std::shared_ptr<BaseTableView> m_tableView;
    std::shared_ptr<NewCheckHeadView> m_allCheckView;
    std::shared_ptr<NSButton> m_addBtn, m_removeBtn, m_helpBtn, m_resetBtn, m_showIconBtn, m_soundBtn, m_autoOpenBtn,
        m_rightMenuHelpBtn;
};
