#pragma once

#include "BaseViewController.h"
#include "NSTableView.h"
#include "ToolModel.h"

#include <memory>

class BaseTableView;
class NSButton;
class NSScrollView;
class NewCheckHeadView;

// The "Toolbox" page: the toolbox list as a table (enable, icon, name, option) with adding and deleting
// open-in-application tools, a reset, the request link, and the four flags (menu icons, and merging the file
// (folder), image-conversion and open-in items into submenus). While an edition of the archive application is
// installed its archive tools stay off. Rows are the settings' own entries, so a cell's change edits the
// settings in place; every change is stored at once. Owned by the settings window's tab view; main thread.
class ToolViewController : public BaseViewController, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    const ToolModelList& dataArr() const { return m_dataArr; }
    void setDataArr(ToolModelList list) { m_dataArr = std::move(list); }

    // Loads the flags and rows from the settings, applying the archive-application rule.
    void refresh();
    void add();
    void remove();
    void reset();
    void showIcon(const NSObjectRef& sender);
    void mergeFinder(const NSObjectRef& sender);
    void mergeImageFormat(const NSObjectRef& sender);
    void mergeOpenInApp(const NSObjectRef& sender);
    void mergeHelp(const NSObjectRef& sender);
    void applyFunc(const NSObjectRef& sender);

    const std::shared_ptr<NSScrollView>& scrollView();
    const std::shared_ptr<BaseTableView>& tableView();
    const std::shared_ptr<NewCheckHeadView>& allCheckView() const { return m_allCheckView; }
    const std::shared_ptr<NSButton>& addBtn();
    const std::shared_ptr<NSButton>& removeBtn();
    const std::shared_ptr<NSButton>& resetBtn();
    const std::shared_ptr<NSButton>& moreBtn();
    const std::shared_ptr<NSButton>& showIconBtn();
    const std::shared_ptr<NSButton>& mergeFinderBtn();
    const std::shared_ptr<NSButton>& mergeImageFormatBtn();
    const std::shared_ptr<NSButton>& mergeOpenInBtn();
    // The merge boxes' help buttons, tags 1 to 3.
    const std::shared_ptr<NSButton>& helpBtn(int tag);

    // The installed edition's name for the alert ("Packwell" or "Packwell Pro"), none when no edition is.
    static std::optional<std::string> installedPackwellName();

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
    std::weak_ptr<ToolViewController> weakSelf();
    void enableChanged(const ToolModelRef&);
    void headerChanged(bool enable);
    bool applyPackwellRule();
    void showAllEnabled();
    std::shared_ptr<NSButton> checkbox(const char* title, const char* action);

    ToolModelList m_dataArr;
    std::shared_ptr<NSScrollView> m_scrollView;
    std::shared_ptr<BaseTableView> m_tableView;
    std::shared_ptr<NewCheckHeadView> m_allCheckView;
    std::shared_ptr<NSButton> m_addBtn, m_removeBtn, m_resetBtn, m_moreBtn;
    std::shared_ptr<NSButton> m_showIconBtn, m_mergeFinderBtn, m_mergeImageFormatBtn, m_mergeOpenInBtn;
    std::shared_ptr<NSButton> m_helpBtns[3];
};
