/*
 * Runs a settings page that shows the toolbox list in a table with buttons and tick boxes below
 * it. On each appearance refresh loads the flags and the list from the shared config; the table
 * then draws its cells from the controller's own array. The array's entries are the config's own
 * objects, so a change made in a cell needs just a save, while adding, deleting or reordering
 * changes the array and has to hand it back with setToolboxList. Views are built by their
 * accessors on first use, and a button reaches its method through the action string listed in
 * selectorTable.
 */
#include "ToolViewController.h"

#include "AppMacro.h"
#include "AppManager.h"
#include "CheckState.h"
#include "CommandMacro.h"
#include "Config.h"
#include "Const.h"
#include "ListPage.h"
#include "NSAlert+Extensions.h"
#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSOpenPanel.h"
#include "NSScrollView.h"
#include "NSURL.h"
#include "NSView+Frame.h"
#include "NSWindow.h"
#include "NewCheckHeadView.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "PlatformPaths.h"
#include "QZFlipView.h"
#include "QZLanguage.h"
#include "QZLog.h"
#include "QZTool.h"
#include "Selector.h"
#include "ServiceToolModel.h"
#include "SettingPageLinks.h"
#include "StringLocal.h"
#include "TextFormat.h"
#include "ToolCheckView.h"
#include "ToolIconView.h"
#include "ToolNameView.h"
#include "ToolOptionView.h"

#include <algorithm>
#include <limits>
#include <typeinfo>

using namespace ViewFrame;

namespace {

constexpr CGFloat kRowHeight = 30;
// The limit handed to fitSize in viewDidLayout, so that no width bound is put on a button.
constexpr CGFloat kUnlimited = std::numeric_limits<CGFloat>::max();

// Compares the exact type, so a class derived from ServiceToolModel would not count. The null test
// comes first because typeid needs a real object to look at; a null entry gives false.
bool isService(const ToolModelRef& tool) { return tool && typeid(*tool) == typeid(ServiceToolModel); }
// Unlike isService this also accepts derived classes. A null entry passes through dynamic_cast as
// null and gives false.
bool isPackwell(const ToolModelRef& tool) { return dynamic_cast<const PackwellToolModel*>(tool.get()); }
// The tool must not be null. A tool without a name gives the text in `none`.
std::string nameOf(const ToolModelRef& tool, const char* none = "") { return tool->showName().value_or(none); }

// Selects the layout in viewDidLayout: in these four languages the image-conversion box gets a row
// of its own instead of sharing one with the file-menu box.
bool usesLongTexts()
{
    auto type = QZLanguage::currentType();
    return type == LanguageType::fr || type == LanguageType::de || type == LanguageType::es
        || type == LanguageType::ptPT;
}

} // namespace

// Ties the action strings given to the buttons to methods, on top of the base class's table. A
// string used in a button's creation has to appear here in the same spelling, with a colon where
// the method takes the sender. The table is static, so it is built on the first call and shared by
// later ones.
const SelectorTable* ToolViewController::selectorTable() const
{
    static const SelectorTable table(BaseViewController::selectorTable(),
        { SelectorTable::action("add", &ToolViewController::add),
            SelectorTable::action("remove", &ToolViewController::remove),
            SelectorTable::action("reset", &ToolViewController::reset),
            SelectorTable::action("showIcon:", &ToolViewController::showIcon),
            SelectorTable::action("mergeFinder:", &ToolViewController::mergeFinder),
            SelectorTable::action("mergeImageFormat:", &ToolViewController::mergeImageFormat),
            SelectorTable::action("mergeOpenInApp:", &ToolViewController::mergeOpenInApp),
            SelectorTable::action("mergeHelp:", &ToolViewController::mergeHelp),
            SelectorTable::action("applyFunc:", &ToolViewController::applyFunc) });
    return &table;
}

// Gives callbacks a reference that does not own the controller. The controller owns the table and
// its head check, so a strong reference held in their handlers would form a cycle and neither
// would be freed. A shared pointer must already own the controller, so this cannot be used from
// its constructor.
std::weak_ptr<ToolViewController> ToolViewController::weakSelf()
{
    return std::static_pointer_cast<ToolViewController>(shared_from_this());
}

// viewDidLayout places each row at a larger y than the one above it, which needs a root view that
// counts y from the top.
void ToolViewController::loadView() { setView(makeObject<QZFlipView>()); }

void ToolViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->addSubview(scrollView());
    root->addSubview(addBtn());
    root->addSubview(removeBtn());
    root->addSubview(resetBtn());
    root->addSubview(showIconBtn());
    root->addSubview(mergeFinderBtn());
    root->addSubview(mergeImageFormatBtn());
    root->addSubview(mergeOpenInBtn());
    // Tags 1 to 3 are the numbering shared by helpBtn, mergeHelp and viewDidLayout.
    for (int tag = 1; tag <= 3; ++tag)
        root->addSubview(helpBtn(tag));
    root->addSubview(moreBtn());
}

void ToolViewController::viewWillAppear()
{
    // Reloading on each appearance picks up config changes made while the page was out of sight.
    BaseViewController::viewWillAppear();
    refresh();
}

// MARK: Views

const std::shared_ptr<NSScrollView>& ToolViewController::scrollView()
{
    // Asking for the scroll view builds the table too, and with it the head check.
    if (!m_scrollView)
        m_scrollView = ListPage::makeScrollView(tableView());
    return m_scrollView;
}

// Builds the table and m_allCheckView together on first use. Code that dereferences
// m_allCheckView, such as showAllEnabled and viewDidLayout, therefore has to run after this or
// scrollView has been called.
const std::shared_ptr<BaseTableView>& ToolViewController::tableView()
{
    if (!m_tableView) {
        auto self = std::static_pointer_cast<ToolViewController>(shared_from_this());
        // viewForTableColumn picks the cell by these identifiers, so a renamed one has to be
        // changed there as well. The controller is passed twice, as data source and as delegate.
        m_tableView = ListPage::makeTable(
            {
                { .identifier = "ToolCheckView", .width = ListPage::enableColumnWidth() },
                { .identifier = "ToolIconView",
                    .title = "Icon",
                    .width = ListPage::iconColumnWidth(),
                    .centredTitle = true,
                    .resizesWithTable = true },
                { .identifier = "ToolNameView",
                    .title = "Display Name (Click to Edit / Hold to Drag)",
                    .width = ListPage::titleWidth("Display Name (Click to Edit / Hold to Drag)", 270) },
                { .identifier = "ToolOptionView", .title = "Option" },
            },
            kRowHeight, self, self);
        auto weak = weakSelf();
        m_allCheckView = ListPage::addHeadCheck(*m_tableView, [weak](bool enable) {
            if (auto self = weak.lock())
                self->headerChanged(enable);
        });
    }
    return m_tableView;
}

const std::shared_ptr<NSButton>& ToolViewController::addBtn()
{
    if (!m_addBtn)
        m_addBtn = NSButton::buttonWithTitle(String::local("New Open in App"), shared_from_this(), "add");
    return m_addBtn;
}

const std::shared_ptr<NSButton>& ToolViewController::removeBtn()
{
    if (!m_removeBtn) {
        m_removeBtn = NSButton::buttonWithTitle(String::local("Delete"), shared_from_this(), "remove");
        // Nothing is selected yet. tableViewSelectionDidChange enables the button once a deletable
        // row is chosen.
        m_removeBtn->setEnabled(false);
    }
    return m_removeBtn;
}

const std::shared_ptr<NSButton>& ToolViewController::resetBtn()
{
    if (!m_resetBtn)
        m_resetBtn = NSButton::buttonWithTitle(String::local("Reset"), shared_from_this(), "reset");
    return m_resetBtn;
}

const std::shared_ptr<NSButton>& ToolViewController::moreBtn()
{
    if (!m_moreBtn)
        m_moreBtn
            = NSButton::buttonWithTitle(String::local("Request Other Features"), shared_from_this(), "applyFunc:");
    return m_moreBtn;
}

// The title is the key of a localised text, and the action must be one of the strings in
// selectorTable.
std::shared_ptr<NSButton> ToolViewController::checkbox(const char* title, const char* action)
{
    return NSButton::checkboxWithTitle(String::local(title), shared_from_this(), action);
}

const std::shared_ptr<NSButton>& ToolViewController::showIconBtn()
{
    if (!m_showIconBtn)
        m_showIconBtn = checkbox("Show Icon", "showIcon:");
    return m_showIconBtn;
}

const std::shared_ptr<NSButton>& ToolViewController::mergeFinderBtn()
{
    if (!m_mergeFinderBtn)
        m_mergeFinderBtn = checkbox("Merge file (folder) context menu", "mergeFinder:");
    return m_mergeFinderBtn;
}

const std::shared_ptr<NSButton>& ToolViewController::mergeImageFormatBtn()
{
    if (!m_mergeImageFormatBtn)
        m_mergeImageFormatBtn = checkbox("Merge image conversion context menu", "mergeImageFormat:");
    return m_mergeImageFormatBtn;
}

const std::shared_ptr<NSButton>& ToolViewController::mergeOpenInBtn()
{
    if (!m_mergeOpenInBtn)
        m_mergeOpenInBtn = checkbox("Merge open in app context menu", "mergeOpenInApp:");
    return m_mergeOpenInBtn;
}

// The tag must be 1 to 3, as tag - 1 is the index into m_helpBtns: tag 3 uses slot 2. The button
// carries its tag so that mergeHelp, the one action of all three, can tell them apart.
const std::shared_ptr<NSButton>& ToolViewController::helpBtn(int tag)
{
    auto& button = m_helpBtns[tag - 1];
    if (!button) {
        button = NSButton::buttonWithTitle("", shared_from_this(), "mergeHelp:");
        button->setBezelStyle(NSBezelStyle::helpButton);
        button->setControlSize(NSControlSize::mini);
        button->setTag(tag);
    }
    return button;
}

// MARK: Loading

std::optional<std::string> ToolViewController::installedPackwellName()
{
    // The plain edition is looked for first, so its name is given when several editions are
    // installed. The Pro and offline editions share one name.
    if (AppIsInstalled(kPackwellBundleIdentifier))
        return String::local("Packwell");
    if (AppIsInstalled(kPackwellProBundleIdentifier) || AppIsInstalled(kPackwellOfflineBundleIdentifier))
        return String::local("Packwell Pro");
    return std::nullopt;
}

// Switches the archive tools off in the config's own entries, which the rows share. True means
// that the rule applies, even if the tools were off already; saving is left to the caller. Without
// a config or an installed edition nothing is changed.
bool ToolViewController::applyPackwellRule()
{
    auto config = AppManager::shared()->config();
    if (!config || !installedPackwellName())
        return false;
    for (auto& tool : config->toolboxList()) {
        if (isPackwell(tool))
            tool->setEnable(false);
    }
    return true;
}

void ToolViewController::showAllEnabled()
{
    // An empty list counts as all enabled, since all_of is true when there is nothing to test.
    bool all = std::all_of(m_dataArr.begin(), m_dataArr.end(), [](auto& tool) { return tool->enable(); });
    ListPage::showAllEnabled(*m_allCheckView, all);
}

void ToolViewController::refresh()
{
    auto config = AppManager::shared()->config();
    // Without a config the page keeps the state it has.
    if (!config)
        return;
    showIconBtn()->setState(checkState(config->shouldShowMenuIconOfToolbox()));
    mergeFinderBtn()->setState(checkState(config->shouldMergeFinderMenuItems()));
    mergeImageFormatBtn()->setState(checkState(config->shouldMergeImageFormatMenuItems()));
    mergeOpenInBtn()->setState(checkState(config->shouldMergeOpenInAppMenuItems()));
    // Runs before the reload so that the cells are drawn with the archive tools already off.
    if (applyPackwellRule())
        AppManager::shared()->saveConfigToLocal();
    // Copies the list but not the tools in it, so a later insert, erase or move stays in this page
    // until setToolboxList is called.
    m_dataArr = config->toolboxList();
    tableView()->reloadData();
    // Comes after tableView(), which creates the head check on first use.
    showAllEnabled();
}

// MARK: Actions

void ToolViewController::add()
{
    auto panel = NSOpenPanel::openPanel();
    // An application is a folder on disk, but the open panel treats such a bundle as a single
    // file. Choosing files with the type "app" therefore suffices, and choosing directories stays
    // off.
    panel->setCanChooseDirectories(false);
    panel->setCanCreateDirectories(false);
    panel->setCanChooseFiles(true);
    panel->setShowsHiddenFiles(false);
    panel->setAllowsMultipleSelection(false);
    panel->setAllowedFileTypes({ "app" });
    // Opens in the first applications directory; front() needs that list to have at least one
    // entry.
    panel->setDirectoryURL(NSURL::fileURLWithPath(PlatformPaths::applicationsDirectories().front(), true));
    panel->setPrompt(String::local("Sure"));
    auto weak = weakSelf();
    // The answer can come after add has returned, so the handler holds the panel strongly to read
    // its URLs, the controller weakly, and fetches the config at that moment.
    panel->beginWithCompletionHandler([weak, panel](NSModalResponse response) {
        auto self = weak.lock();
        auto config = AppManager::shared()->config();
        if (!self || !config || response != NSModalResponseOK)
            return;
        for (auto& url : panel->URLs()) {
            auto tool = OpenInAppToolModel::fromApplication(url->path());
            // No tool could be made from this application; the other chosen ones are still added.
            if (!tool)
                continue;
            // Before the first service tool (the last entries of the default list), else at the end.
            auto at = std::find_if(self->m_dataArr.begin(), self->m_dataArr.end(), isService);
            // For a list A, B, S with S the first service tool, the new tool gives A, B, new, S.
            // The position is searched again for each tool because an insert invalidates earlier
            // iterators.
            self->m_dataArr.insert(at, tool);
            QZLOG("工具箱 添加 " + nameOf(tool, "Unknown"));
        }
        self->tableView()->reloadData();
        // Stored once, after all tools have been inserted.
        config->setToolboxList(self->m_dataArr);
    });
}

void ToolViewController::remove()
{
    auto config = AppManager::shared()->config();
    long row = tableView()->selectedRow();
    // With no selection the row is -1 and nothing happens. Only the range is checked here; that
    // the row holds an open-in-app tool rests on the button's enabled state, set in
    // tableViewSelectionDidChange.
    if (!config || row < 0 || row >= long(m_dataArr.size()))
        return;
    // Logged before the erase, after which this index would name the following tool or none.
    QZLOG("工具箱 删除 " + nameOf(m_dataArr[std::size_t(row)], "Unknown"));
    m_dataArr.erase(m_dataArr.begin() + row);
    tableView()->reloadData();
    // The deleted row was the one the button was enabled for, so it stays off until another
    // selection turns it on.
    removeBtn()->setEnabled(false);
    config->setToolboxList(m_dataArr);
}

void ToolViewController::reset()
{
    auto weak = weakSelf();
    ListPage::confirmReset(view()->window(), [weak] {
        auto self = weak.lock();
        auto config = AppManager::shared()->config();
        if (!self || !config)
            return;
        QZLOG("重置 工具箱 配置");
        // The defaults are a new list, with icons shown and the three merges off. The refresh at
        // the end copies that list into m_dataArr, sets the boxes and applies the archive rule to
        // the new entries.
        config->setToolboxList(ToolModel::defaultList());
        config->setShouldShowMenuIconOfToolbox(true);
        config->setShouldMergeFinderMenuItems(false);
        config->setShouldMergeImageFormatMenuItems(false);
        config->setShouldMergeOpenInAppMenuItems(false);
        self->refresh();
    });
}

// Like the three merge handlers below, this just stores the new state: the box already shows it,
// so no refresh is needed.
void ToolViewController::showIcon(const NSObjectRef& sender)
{
    if (auto config = AppManager::shared()->config())
        config->setShouldShowMenuIconOfToolbox(isChecked(sender));
}

void ToolViewController::mergeFinder(const NSObjectRef& sender)
{
    if (auto config = AppManager::shared()->config())
        config->setShouldMergeFinderMenuItems(isChecked(sender));
}

void ToolViewController::mergeImageFormat(const NSObjectRef& sender)
{
    if (auto config = AppManager::shared()->config())
        config->setShouldMergeImageFormatMenuItems(isChecked(sender));
}

void ToolViewController::mergeOpenInApp(const NSObjectRef& sender)
{
    if (auto config = AppManager::shared()->config())
        config->setShouldMergeOpenInAppMenuItems(isChecked(sender));
}

void ToolViewController::mergeHelp(const NSObjectRef& sender)
{
    auto control = std::dynamic_pointer_cast<NSControl>(sender);
    // A sender that is null or no control gets tag 0, which lies outside 1 to 3 and opens nothing.
    // Tag 2 opens the second address, at index 1.
    long tag = control ? control->tag() : 0;
    if (tag >= 1 && tag <= 3)
        OpenUrl(kMergeHelpURLs[tag - 1]);
}

void ToolViewController::applyFunc(const NSObjectRef&)
{
    openUrl(kFeatureRequestURL);
    QZLOG("工具箱 点击了申请其他功能");
}

// Called by the check cell once tool->enable() holds the new state. Other changes than switching
// on an archive tool beside an installed edition are saved and reflected in the head check.
void ToolViewController::enableChanged(const ToolModelRef& tool)
{
    auto name = installedPackwellName();
    // Switching an archive tool off passes. Switching it on is undone, and the reload takes the
    // tick out of the cell again; no save follows, because the tool is back in its former state.
    if (isPackwell(tool) && name && tool->enable()) {
        tool->setEnable(false);
        tableView()->reloadData();
        // The message has two %@ places for the same name, so formatWith is applied twice, the
        // inner result being the format of the outer call.
        NSAlertShow(tableView()->window(),
            { .title = String::local("Kind tips"),
                .message = formatWith(formatWith(String::local("You have already installed %@, please use %@ for a "
                                                               "richer right-click decompression menu"),
                                          *name),
                    *name),
                .buttons = { String::local("Click here to see how to set it up"), String::local("Cancel") } },
            [](long index) {
                // Index 0 is the first button in the list, the one that leads to the help page.
                if (index == 0)
                    OpenUrl(kPackwellMenuHelpURL);
            });
        return;
    }
    showAllEnabled();
    AppManager::shared()->saveConfigToLocal();
    QZLOG("工具箱 " + nameOf(tool) + " 启用: " + (tool->enable() ? "true" : "false"));
}

void ToolViewController::headerChanged(bool enable)
{
    // Service tools keep their own state when all rows are ticked or cleared at once.
    for (auto& tool : m_dataArr) {
        if (!isService(tool))
            tool->setEnable(enable);
    }
    // The archive tools stay off while the archive application is installed, also when ticked all at once.
    applyPackwellRule();
    tableView()->reloadData();
    // Works the head tick out again from the rows. If the rule has just switched archive tools
    // off, ticking the head box ends with not all enabled.
    showAllEnabled();
    AppManager::shared()->saveConfigToLocal();
}

// MARK: Table

long ToolViewController::numberOfRowsInTableView(NSTableView&) { return long(m_dataArr.size()); }

// Makes a new cell for each request and hands it the tool itself, not a copy, so the handlers find
// the change already made and have to save it. An unknown column or a row outside the array gets
// no view.
std::shared_ptr<NSView> ToolViewController::viewForTableColumn(NSTableView&, const NSTableColumnRef& column, long row)
{
    if (!column || row < 0 || row >= long(m_dataArr.size()))
        return nullptr;
    auto& tool = m_dataArr[std::size_t(row)];
    auto& identifier = column->identifier();
    auto weak = weakSelf();
    if (identifier == "ToolCheckView") {
        auto cell = ToolCheckView::withFrame();
        cell->setModel(tool);
        // Goes through the controller, since a tick may be refused by the archive rule and also
        // affects the head check.
        cell->setChangedHandler([weak](const ToolModelRef& changed) {
            if (auto self = weak.lock())
                self->enableChanged(changed);
        });
        return cell;
    }
    if (identifier == "ToolIconView") {
        auto cell = ToolIconView::withFrame();
        cell->setModel(tool);
        return cell;
    }
    if (identifier == "ToolNameView") {
        auto cell = ToolNameView::withFrame();
        cell->setModel(tool);
        // The model has to be set first, as showModel draws from it.
        cell->showModel();
        cell->setChangedHandler([](const ToolModelRef& changed) {
            AppManager::shared()->saveConfigToLocal();
            QZLOG("工具箱 名字更改: " + nameOf(changed));
        });
        return cell;
    }
    if (identifier == "ToolOptionView") {
        auto cell = ToolOptionView::withFrame();
        cell->setModel(tool);
        cell->showModel();
        cell->setChangedHandler([](const ToolModelRef& changed) {
            AppManager::shared()->saveConfigToLocal();
            // In the log -1 stands for a tool without a chosen option.
            QZLOG("工具箱 " + nameOf(changed) + " 选项更改："
                + std::to_string(changed->selectOptionIndex().value_or(-1)));
        });
        return cell;
    }
    return nullptr;
}

void ToolViewController::tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&)
{
    long row = tableView()->selectedRow();
    // The exact type is compared, so just the tools that add creates can be deleted. With no
    // selection the row is -1 and the button is disabled.
    bool removable = row >= 0 && row < long(m_dataArr.size())
        && typeid(*m_dataArr[std::size_t(row)]) == typeid(OpenInAppToolModel);
    removeBtn()->setEnabled(removable);
}

bool ToolViewController::writeRowsWithIndexes(NSTableView&, const NSIndexSet& rows, DragPasteboard& pasteboard)
{
    return ListPage::writeDraggedRows(rows, pasteboard, "工具箱 ");
}

unsigned ToolViewController::validateDrop(NSTableView&, NSDraggingInfo&, long&, NSTableViewDropOperation& operation)
{
    return ListPage::validateDrop(operation);
}

bool ToolViewController::acceptDrop(NSTableView&, NSDraggingInfo& info, long row, NSTableViewDropOperation)
{
    auto config = AppManager::shared()->config();
    auto move = ListPage::droppedMove(info, row, m_dataArr.size(), "工具箱 ");
    // A missing config refuses the drop before anything is moved, so the table and the config keep
    // the same order.
    if (!config || !move)
        return false;
    // Both values index m_dataArr, so `to` is the place of an entry and not a gap between two
    // rows.
    auto [from, to] = *move;
    // Service entries neither move nor let another entry take their place.
    if (isService(m_dataArr[from]) || isService(m_dataArr[to]))
        return false;
    ListPage::moveEntry(m_dataArr, from, to);
    tableView()->reloadData();
    config->setToolboxList(m_dataArr);
    QZLOG("工具箱 拖拽排序");
    return true;
}

// MARK: Layout

void ToolViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    bool longTexts = usesLongTexts();
    // Leaves 30 points at each side and 50 above. In a 600 by 500 page the table is 540 by 278 and
    // ends at y 328, which leaves 172 points for the controls, or 192 with long texts. The limit
    // of 0 keeps a very small window from giving a negative size.
    scrollView()->setFrame({ { 30, 50 },
        { std::max<CGFloat>(0, bounds.size.width - 60),
            std::max<CGFloat>(0, bounds.size.height - (longTexts ? 242 : 222)) } });
    auto& table = *scrollView();
    // The table's own layout has to be finished before the head check is placed by it.
    table.layoutSubtreeIfNeeded();
    ListPage::layoutHeadCheck(*tableView(), *m_allCheckView);
    CGFloat left = x(table), right = maxX(table);
    NSButton* buttons[] = { addBtn().get(), removeBtn().get(), resetBtn().get(), moreBtn().get(), showIconBtn().get(),
        mergeFinderBtn().get(), mergeImageFormatBtn().get(), mergeOpenInBtn().get() };
    // Sizes come before positions, because each origin below is worked out from a neighbour's
    // width or lower edge.
    for (auto* button : buttons)
        fitSize(*button, kUnlimited);
    CGFloat row = maxY(table) + 10;
    setOrigin(*addBtn(), { left, row });
    setOrigin(*removeBtn(), { maxX(*addBtn()) + 5, row });
    // The right-hand pair is placed from the right edge inwards: Reset first, then the request
    // button 5 points to its left.
    setOrigin(*resetBtn(), { right - width(*resetBtn()), row });
    setOrigin(*moreBtn(), { x(*resetBtn()) - 5 - width(*moreBtn()), row });
    setOrigin(*showIconBtn(), { left, maxY(*addBtn()) + 20 });
    setOrigin(*mergeFinderBtn(), { left, maxY(*showIconBtn()) + 10 });
    if (longTexts) {
        setOrigin(*mergeImageFormatBtn(), { left, maxY(*mergeFinderBtn()) + 10 });
        setOrigin(*mergeOpenInBtn(), { left, maxY(*mergeImageFormatBtn()) + 10 });
    } else {
        // The second box starts at the middle of the table: with edges at 30 and 570 that is x
        // 300.
        setOrigin(*mergeImageFormatBtn(), { (left + right) / 2, y(*mergeFinderBtn()) });
        setOrigin(*mergeOpenInBtn(), { left, maxY(*mergeFinderBtn()) + 10 });
    }
    // The order must match the help tags: 1 for the file menu, 2 for image conversion, 3 for open
    // in app.
    NSButton* boxes[] = { mergeFinderBtn().get(), mergeImageFormatBtn().get(), mergeOpenInBtn().get() };
    for (int tag = 1; tag <= 3; ++tag) {
        auto& help = *helpBtn(tag);
        fitSize(help, kUnlimited);
        // Needs the boxes in their final places, so this loop comes last.
        setX(help, maxX(*boxes[tag - 1]) + 3);
        setCenterY(help, centerY(*boxes[tag - 1]));
    }
}
