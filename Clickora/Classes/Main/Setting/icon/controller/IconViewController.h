#pragma once

#include "BaseViewController.h"
#include "FileIconModel.h"
#include "NSTableView.h"

#include <memory>
#include <vector>

class BaseTableView;
class NSButton;
class NSScrollView;
class NSTextField;
class NewCheckHeadView;

// The "File Icon" page: the custom icons as a table (enable, picture, pixel size, name) with adding icons from
// PNG files, removing, a reset to the built-in icons, reordering by drag, the "Show Icon" flag and the link to
// more icons. Rows are the settings' own entries; every change is stored at once. Owned by the settings
// window's tab view; main thread.
class IconViewController : public BaseViewController, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    const std::vector<FileIconModelRef>& dataArr() const { return m_dataArr; }
    void setDataArr(std::vector<FileIconModelRef> list) { m_dataArr = std::move(list); }

    // Loads the flag and the rows from the settings.
    void refresh();
    void add();
    void remove();
    void reset();
    void showIcon(const NSObjectRef& sender);

    const std::shared_ptr<NSScrollView>& scrollView();
    const std::shared_ptr<BaseTableView>& tableView();
    const std::shared_ptr<NewCheckHeadView>& allCheckView() const { return m_allCheckView; }
    const std::shared_ptr<NSButton>& addBtn();
    const std::shared_ptr<NSButton>& removeBtn();
    const std::shared_ptr<NSButton>& resetBtn();
    const std::shared_ptr<NSTextField>& tipsLabel();
    const std::shared_ptr<NSButton>& showIconBtn();
    const std::shared_ptr<NSButton>& moreBtn();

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
    std::weak_ptr<IconViewController> weakSelf();
    void showAllEnabled();

    std::vector<FileIconModelRef> m_dataArr;
    std::shared_ptr<NSScrollView> m_scrollView;
    std::shared_ptr<BaseTableView> m_tableView;
    std::shared_ptr<NewCheckHeadView> m_allCheckView;
    std::shared_ptr<NSButton> m_addBtn, m_removeBtn, m_resetBtn, m_showIconBtn, m_moreBtn;
    std::shared_ptr<NSTextField> m_tipsLabel;
};
