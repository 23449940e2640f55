/*
 * Runs a settings page whose rows are a local vector of entries shared with the config, so editing
 * an entry needs only a save, while adding, removing or reordering has to hand the vector back
 * through setNewFileList. refresh pulls flags and rows from the config, the table asks for its
 * cells row by row, and the editable cells report changes through handlers that save or call back
 * into the page. Views are built on first use. Building the table also creates m_allCheckView, so
 * tableView() must have run before showAllEnabled or the layout code uses that pointer.
 */
#include "NewViewController.h"

#include "AppManager.h"
#include "Async.h"
#include "CheckState.h"
#include "Config.h"
#include "ListPage.h"
#include "NSButton+Extensions.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSImageView.h"
#include "NSOpenPanel.h"
#include "NSScrollView.h"
#include "NSString.h"
#include "NSTextField.h"
#include "NSURL.h"
#include "NSView+Frame.h"
#include "NSWindow.h"
#include "NewCheckHeadView.h"
#include "NewFlagView.h"
#include "NewIconView.h"
#include "NewNameView.h"
#include "NewSuffixView.h"
#include "QZFlipView.h"
#include "QZHud.h"
#include "QZLog.h"
#include "QZTextField.h"
#include "QZTool+App.h"
#include "QZTool.h"
#include "Selector.h"
#include "SettingPageLinks.h"
#include "StringLocal.h"

#include <algorithm>
#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kRowHeight = 32;
constexpr CGFloat kUnlimited = std::numeric_limits<CGFloat>::max();
constexpr double kAddErrorSeconds = 2;
constexpr double kRenameErrorSeconds = 1;
constexpr double kRenameSaveDelay = 0.1;
constexpr CGFloat kMinimumNameWidth = 120;

} // namespace

const SelectorTable* NewViewController::selectorTable() const
{
    // Built once and shared by the class. The names must match the action strings given to the
    // buttons below; a trailing colon marks the actions whose method takes the sender.
    static const SelectorTable table(BaseViewController::selectorTable(),
        { SelectorTable::action("addTemplate", &NewViewController::addTemplate),
            SelectorTable::action("removeTemplate", &NewViewController::removeTemplate),
            SelectorTable::action("resetTemplate", &NewViewController::resetTemplate),
            SelectorTable::action("showIcon:", &NewViewController::showIcon),
            SelectorTable::action("soundOpen:", &NewViewController::soundOpen),
            SelectorTable::action("autoOpen:", &NewViewController::autoOpen) });
    return &table;
}

std::weak_ptr<NewViewController> NewViewController::weakSelf()
{
    // shared_from_this needs the page to be owned by a shared_ptr, so this can't be used during
    // construction. Handlers stored in views take the weak form because the page owns those views,
    // and a strong pointer would close an ownership cycle.
    return std::static_pointer_cast<NewViewController>(shared_from_this());
}

void NewViewController::loadView() { setView(makeObject<QZFlipView>()); }

void NewViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->addSubview(scrollView());
    root->addSubview(addBtn());
    root->addSubview(removeBtn());
    root->addSubview(helpBtn());
    root->addSubview(rightMenuHelpBtn());
    root->addSubview(resetBtn());
    root->addSubview(showIconBtn());
    root->addSubview(soundBtn());
    root->addSubview(autoOpenBtn());
}

void NewViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    refresh();
}

// MARK: Views

const std::shared_ptr<NSScrollView>& NewViewController::scrollView()
{
    if (!m_scrollView)
        m_scrollView = ListPage::makeScrollView(tableView());
    return m_scrollView;
}

const std::shared_ptr<BaseTableView>& NewViewController::tableView()
{
    if (!m_tableView) {
        auto self = std::static_pointer_cast<NewViewController>(shared_from_this());
        // Each column's identifier is that of its cell class, which viewForTableColumn compares to
        // choose the cell. The name column gets no width here because viewDidLayout gives it what
        // the others leave. The page serves as both data source and delegate.
        m_tableView = ListPage::makeTable(
            {
                { .identifier = NewCheckView::identifier(), .width = ListPage::enableColumnWidth() },
                { .identifier = NewIconView::identifier(),
                    .title = "Icon",
                    .width = ListPage::iconColumnWidth(),
                    .centredTitle = true },
                { .identifier = NewNameView::identifier(), .title = "Display Name (Click to Edit / Hold to Drag)" },
                { .identifier = NewSuffixView::identifier(),
                    .title = "Suffix",
                    .width = ListPage::titleWidth("Suffix", 0, 200) + 40,
                    .centredTitle = true },
                { .identifier = NewMainMenuView::identifier(),
                    .title = "Main Menu",
                    .width = ListPage::titleWidth("Main Menu", 0, 200) + 20,
                    .centredTitle = true },
            },
            kRowHeight, self, self);
        auto weak = weakSelf();
        m_allCheckView = ListPage::addHeadCheck(*m_tableView, [weak](bool enable) {
            auto self = weak.lock();
            if (!self)
                return;
            // The entries are shared with the config, so the save below stores the new flags
            // without setNewFileList; the reload rebuilds the row checks from the entries.
            for (auto& entry : self->m_dataArr)
                entry->setEnable(enable);
            self->tableView()->reloadData();
            AppManager::shared()->saveConfigToLocal();
        });
    }
    return m_tableView;
}

const std::shared_ptr<NSButton>& NewViewController::addBtn()
{
    if (!m_addBtn)
        m_addBtn = NSButton::buttonWithTitle(String::local("Add Template File"), shared_from_this(), "addTemplate");
    return m_addBtn;
}

const std::shared_ptr<NSButton>& NewViewController::removeBtn()
{
    if (!m_removeBtn) {
        m_removeBtn = NSButton::buttonWithTitle("-", shared_from_this(), "removeTemplate");
        m_removeBtn->setEnabled(false);
    }
    return m_removeBtn;
}

const std::shared_ptr<NSButton>& NewViewController::helpBtn()
{
    if (!m_helpBtn) {
        m_helpBtn = NSButton::buttonWithTitle("", nullptr, std::nullopt);
        m_helpBtn->setBezelStyle(NSBezelStyle::helpButton);
        m_helpBtn->setControlSize(NSControlSize::small);
        setClickedHandler(*m_helpBtn, [](NSControl&) { openUrl(kNewFileHelpURL); });
    }
    return m_helpBtn;
}

const std::shared_ptr<NSButton>& NewViewController::resetBtn()
{
    if (!m_resetBtn)
        m_resetBtn = NSButton::buttonWithTitle(String::local("Reset"), shared_from_this(), "resetTemplate");
    return m_resetBtn;
}

const std::shared_ptr<NSButton>& NewViewController::showIconBtn()
{
    if (!m_showIconBtn)
        m_showIconBtn = NSButton::checkboxWithTitle(String::local("Show Icon"), shared_from_this(), "showIcon:");
    return m_showIconBtn;
}

const std::shared_ptr<NSButton>& NewViewController::soundBtn()
{
    if (!m_soundBtn)
        m_soundBtn
            = NSButton::checkboxWithTitle(String::local("Enable Sound Notification"), shared_from_this(), "soundOpen:");
    return m_soundBtn;
}

const std::shared_ptr<NSButton>& NewViewController::autoOpenBtn()
{
    if (!m_autoOpenBtn)
        m_autoOpenBtn = NSButton::checkboxWithTitle(
            String::local("Open New File Automatically"), shared_from_this(), "autoOpen:");
    return m_autoOpenBtn;
}

const std::shared_ptr<NSButton>& NewViewController::rightMenuHelpBtn()
{
    if (!m_rightMenuHelpBtn)
        m_rightMenuHelpBtn = NSButtonWithTitle(String::local("Solution for right-click menu not working >>"), nullptr,
            NSColor::controlAccentColor(), [](NSControl&) { openUrl(kRightMenuTroubleshootingURL); });
    return m_rightMenuHelpBtn;
}

// MARK: Loading and actions

void NewViewController::showAllEnabled()
{
    // all_of is true for an empty range, so a list without templates counts as all enabled. A
    // single disabled entry makes it false.
    bool all = std::all_of(m_dataArr.begin(), m_dataArr.end(), [](auto& entry) { return entry->enable(); });
    ListPage::showAllEnabled(*m_allCheckView, all);
}

void NewViewController::showError(const std::string& key, double seconds)
{
    QZHud::showError(String::local(key), view()->window(), seconds);
}

void NewViewController::refresh()
{
    auto config = AppManager::shared()->config();
    if (!config)
        return;
    showIconBtn()->setState(checkState(config->shouldShowMenuIconOfNewFile()));
    soundBtn()->setState(checkState(config->shouldPlayNewFileSound()));
    autoOpenBtn()->setState(checkState(config->shouldAutoOpenNewFile()));
    // Takes over the list, not deep copies of its entries: changes to the order or length of
    // m_dataArr stay local until setNewFileList.
    m_dataArr = config->newFileList();
    tableView()->reloadData();
    showAllEnabled();
}

void NewViewController::addTemplate()
{
    auto panel = NSOpenPanel::openPanel();
    panel->setCanChooseDirectories(false);
    panel->setCanCreateDirectories(false);
    panel->setCanChooseFiles(true);
    panel->setShowsHiddenFiles(true);
    panel->setAllowsMultipleSelection(true);
    auto weak = weakSelf();
    // The call returns at once and the answer comes later. The captured panel stays alive so that
    // its URLs can be read, and the page is held weakly because it may be gone by then.
    panel->beginWithCompletionHandler([weak, panel](NSModalResponse response) {
        auto self = weak.lock();
        if (self && response == NSModalResponseOK)
            self->addTemplates(panel->URLs());
    });
}

void NewViewController::addTemplates(const std::vector<std::shared_ptr<NSURL>>& urls)
{
    auto config = AppManager::shared()->config();
    if (!config)
        return;
    for (auto& url : urls) {
        // For "Report.final.docx" the name is "Report.final" and the suffix "docx"; a file without
        // an extension gets an empty suffix.
        auto fileName = url->lastPathComponent();
        auto name = NSString::deletingPathExtension(fileName);
        auto suffix = NSString::pathExtension(fileName);
        // Name and suffix must both match to count as taken, so "Note.txt" and "Note.md" can stand
        // together. Files accepted earlier in this loop are already in m_dataArr, so a duplicate
        // within one selection is caught as well.
        bool taken = std::any_of(m_dataArr.begin(), m_dataArr.end(),
            [&](auto& entry) { return entry->name() == name && entry->suffix() == suffix; });
        if (taken) {
            showError("Template name is duplicated!", kAddErrorSeconds);
            continue;
        }
        // Starts enabled, with an empty icon and outside the main menu. The row is appended only
        // after the file copy succeeds, so a failed copy leaves no entry without its file, and the
        // loop goes on with the next one.
        auto entry = makeObject<NewFileModel>(true, "", name, suffix, false);
        std::string error;
        if (!addNewFileTemplate(url->path(), entry->templateFileName(), error)) {
            QZLOG("新建文件 添加模版文件 失败：" + error);
            continue;
        }
        m_dataArr.push_back(entry);
        QZLOG("新建文件 添加模版文件 成功：" + name + ", " + suffix);
    }
    tableView()->reloadData();
    config->setNewFileList(m_dataArr);
    showAllEnabled();
}

bool NewViewController::rename(const NewFileModelRef& entry, const std::string& name)
{
    // The entry itself is among those compared but doesn't match, because NewNameView calls the
    // handler only when the text differs from the model's present name.
    bool taken = std::any_of(m_dataArr.begin(), m_dataArr.end(),
        [&](auto& other) { return other->name() == name && other->suffix() == entry->suffix(); });
    // The conditions are tried in order and stop at the first that holds, so the template file is
    // renamed only for a name that is free and valid.
    const char* refusal = taken                ? "Template name is duplicated!"
        : !isValidTemplateName(name)           ? "Template name cannot be empty!"
        : !renameNewFileTemplate(*entry, name) ? "Template name cannot be changed!"
                                               : nullptr;
    if (refusal) {
        showError(refusal, kRenameErrorSeconds);
        // The cell still shows the typed text; the reload builds it anew from the entry, which has
        // kept its old name.
        tableView()->reloadData();
        return false;
    }
    // NewNameView sets the entry's new name only after this method has returned true. Saving right
    // here would write the old name, so the save waits 0.1 second for that assignment.
    Async::after(kRenameSaveDelay, [] { AppManager::shared()->saveConfigToLocal(); });
    return true;
}

void NewViewController::removeTemplate()
{
    auto config = AppManager::shared()->config();
    long row = tableView()->selectedRow();
    if (!config || row < 0 || row >= long(m_dataArr.size()))
        return;
    auto& entry = *m_dataArr[std::size_t(row)];
    QZLOG("New file remove template " + entry.name() + "." + entry.suffix());
    // The entry is used by reference, so the log line and the file removal come before erase,
    // which drops the page's hold on it.
    removeNewFileTemplate(entry);
    m_dataArr.erase(m_dataArr.begin() + row);
    tableView()->reloadData();
    config->setNewFileList(m_dataArr);
    removeBtn()->setEnabled(false);
    showAllEnabled();
}

void NewViewController::resetTemplate()
{
    auto weak = weakSelf();
    ListPage::confirmReset(view()->window(), [weak] {
        auto self = weak.lock();
        auto config = AppManager::shared()->config();
        if (!self || !config)
            return;
        QZLOG("New file config reset");
        // The templates folder is emptied before the built-in files are copied in, since the other
        // way round the clearing would take the fresh copies too. refresh comes last so that it
        // reads the finished state.
        config->setNewFileList(NewFileModel::defaultList());
        config->setShouldShowMenuIconOfNewFile(true);
        config->setShouldPlayNewFileSound(true);
        config->setShouldAutoOpenNewFile(false);
        removeAllNewFileTemplate();
        copyNewFileTemplateToGroup();
        self->refresh();
    });
}

void NewViewController::showIcon(const NSObjectRef& sender)
{
    if (auto config = AppManager::shared()->config())
        config->setShouldShowMenuIconOfNewFile(isChecked(sender));
}

void NewViewController::soundOpen(const NSObjectRef& sender)
{
    if (auto config = AppManager::shared()->config())
        config->setShouldPlayNewFileSound(isChecked(sender));
}

void NewViewController::autoOpen(const NSObjectRef& sender)
{
    if (auto config = AppManager::shared()->config())
        config->setShouldAutoOpenNewFile(isChecked(sender));
}

// MARK: Table

long NewViewController::numberOfRowsInTableView(NSTableView&) { return long(m_dataArr.size()); }

std::shared_ptr<NSView> NewViewController::viewForTableColumn(NSTableView&, const NSTableColumnRef& column, long row)
{
    if (!column || row < 0 || row >= long(m_dataArr.size()))
        return nullptr;
    // A cell is made anew for each request and bound to the entry, so its handlers don't depend on
    // the row number, which a drag or a removal can change.
    auto& entry = m_dataArr[std::size_t(row)];
    auto& identifier = column->identifier();
    auto weak = weakSelf();
    if (identifier == NewCheckView::identifier()) {
        auto cell = NewCheckView::withFrame();
        cell->setModel(entry);
        cell->checkBtn()->setState(checkState(entry->enable()));
        cell->setChangedHandler([weak](const NewFileModelRef& changed) {
            QZLOG("New file enable changed: " + changed->name() + " -> " + (changed->enable() ? "true" : "false"));
            AppManager::shared()->saveConfigToLocal();
            if (auto self = weak.lock())
                self->showAllEnabled();
        });
        return cell;
    }
    if (identifier == NewIconView::identifier()) {
        auto cell = NewIconView::withFrame();
        cell->setModel(entry);
        cell->iconView()->setImage(entry->iconImage());
        return cell;
    }
    if (identifier == NewNameView::identifier()) {
        auto cell = NewNameView::withFrame();
        cell->setModel(entry);
        cell->nameLabel()->setStringValue(entry->name());
        // Answers false when the page is gone, which makes NewNameView leave the name as it was.
        cell->setChangedHandler([weak](const NewFileModelRef& changed, const std::string& name) {
            QZLOG("New file name changed: " + changed->name() + "." + changed->suffix() + " -> " + name);
            auto self = weak.lock();
            return self && self->rename(changed, name);
        });
        return cell;
    }
    if (identifier == NewSuffixView::identifier()) {
        auto cell = NewSuffixView::withFrame();
        cell->setModel(entry);
        cell->titleLabel()->setStringValue(entry->suffix());
        // The label gets its text after the cell is built, and layout works out its size and
        // origin from that text, so a pass is asked for.
        cell->setNeedsLayout(true);
        return cell;
    }
    if (identifier == NewMainMenuView::identifier()) {
        auto cell = NewMainMenuView::withFrame();
        cell->setModel(entry);
        cell->checkBtn()->setState(checkState(entry->mainMenu()));
        cell->setChangedHandler([](const NewFileModelRef& changed) {
            QZLOG("New file main menu changed: " + changed->name() + " -> " + (changed->mainMenu() ? "true" : "false"));
            AppManager::shared()->saveConfigToLocal();
        });
        return cell;
    }
    return nullptr;
}

void NewViewController::tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&)
{
    removeBtn()->setEnabled(tableView()->selectedRow() >= 0);
}

bool NewViewController::writeRowsWithIndexes(NSTableView&, const NSIndexSet& rows, DragPasteboard& pasteboard)
{
    return ListPage::writeDraggedRows(rows, pasteboard, "新建文件 ");
}

unsigned NewViewController::validateDrop(NSTableView&, NSDraggingInfo&, long&, NSTableViewDropOperation& operation)
{
    return ListPage::validateDrop(operation);
}

bool NewViewController::acceptDrop(NSTableView&, NSDraggingInfo& info, long row, NSTableViewDropOperation)
{
    auto config = AppManager::shared()->config();
    // An empty result refuses the drop and leaves the order as it is; otherwise its two positions
    // go to moveEntry, and the reordered list is handed to the config.
    auto move = ListPage::droppedMove(info, row, m_dataArr.size(), "新建文件 ");
    if (!config || !move)
        return false;
    ListPage::moveEntry(m_dataArr, move->first, move->second);
    tableView()->reloadData();
    config->setNewFileList(m_dataArr);
    return true;
}

// MARK: Layout

void NewViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    // In a view 700 wide and 500 high the table is 640 wide at x 30 and spans y 50 to 350, which
    // leaves 150 for the controls after it. The zero floors keep a tiny view from producing
    // negative sizes.
    CGFloat width = std::max<CGFloat>(0, bounds.size.width - 60);
    scrollView()->setFrame(
        { { (bounds.size.width - width) / 2, 50 }, { width, std::max<CGFloat>(0, bounds.size.height - 200) } });
    // The name column takes the width the other columns leave.
    auto& columns = tableView()->tableColumns();
    CGFloat others = 0;
    // Each column adds its spacing, the name column too, but only the others add their width. With
    // a spacing of 3 and other widths totalling 300, five columns give 315, so a content width of
    // 640 leaves 325 for the name.
    for (auto& column : columns)
        others += tableView()->intercellSpacing().width
            + (column->identifier() == NewNameView::identifier() ? 0 : column->width());
    if (auto name = tableView()->tableColumnWithIdentifier(NewNameView::identifier()))
        name->setWidth(std::max<CGFloat>(kMinimumNameWidth, scrollView()->contentSize().width - others));
    auto& table = *scrollView();
    table.layoutSubtreeIfNeeded();
    ListPage::layoutHeadCheck(*tableView(), *m_allCheckView);
    CGFloat left = x(table), right = maxX(table);
    // These controls are all fitted before the first is placed, because the positions below are
    // taken from their neighbours' edges.
    for (NSControl* control : { (NSControl*)addBtn().get(), (NSControl*)removeBtn().get(), (NSControl*)helpBtn().get(),
             (NSControl*)resetBtn().get(), (NSControl*)rightMenuHelpBtn().get(), (NSControl*)showIconBtn().get(),
             (NSControl*)soundBtn().get(), (NSControl*)autoOpenBtn().get() })
        fitSize(*control, kUnlimited);
    setOrigin(*addBtn(), { left, maxY(table) + 10 });
    CGFloat row = centerY(*addBtn());
    setX(*removeBtn(), maxX(*addBtn()) + 5);
    setCenterY(*removeBtn(), row);
    setX(*helpBtn(), maxX(*removeBtn()) + 10);
    setCenterY(*helpBtn(), row);
    setMaxX(*resetBtn(), right);
    setCenterY(*resetBtn(), row);
    // Add, remove and help are placed from the left edge, reset from the right edge, and this
    // button is measured from reset, so reset must already be in place.
    setMaxX(*rightMenuHelpBtn(), x(*resetBtn()) - 10);
    setCenterY(*rightMenuHelpBtn(), row);
    setOrigin(*showIconBtn(), { left, maxY(*addBtn()) + 20 });
    setOrigin(*soundBtn(), { bounds.size.width / 2, y(*showIconBtn()) });
    setOrigin(*autoOpenBtn(), { left, maxY(*showIconBtn()) + 10 });
}
