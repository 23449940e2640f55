/*
 * Shows the configured file icons as table rows and carries edits back to the config. refresh()
 * copies the config's list of shared model pointers into m_dataArr, and the table methods build
 * their cells from it. An edit made through a cell changes the shared entry itself, so saving is
 * enough; adding, removing or moving rows changes the page's own list, which then has to be handed
 * back with setFileIconList(). The views are made on first use by their accessors. tableView()
 * also creates m_allCheckView, so it must run before code that dereferences that pointer.
 */
#include "IconViewController.h"

#include "AppManager.h"
#include "CheckState.h"
#include "Config.h"
#include "FileIconCheckView.h"
#include "FileIconIconView.h"
#include "FileIconNameView.h"
#include "FileIconSizeView.h"
#include "FontMacro.h"
#include "ListPage.h"
#include "NSButton+Extensions.h"
#include "NSButton.h"
#include "NSColor.h"
#include "NSControl+Extensions.h"
#include "NSImage.h"
#include "NSImageView.h"
#include "NSOpenPanel.h"
#include "NSScrollView.h"
#include "NSTextField.h"
#include "NSURL.h"
#include "NSView+Frame.h"
#include "NSWindow.h"
#include "NewCheckHeadView.h"
#include "QZFlipView.h"
#include "QZLog.h"
#include "QZTextField.h"
#include "QZTool.h"
#include "Selector.h"
#include "SettingPageLinks.h"
#include "StringLocal.h"

#include <algorithm>
#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kRowHeight = 32;
// Passed to fitSize() as the limit, so that the width of the page does not restrict the size a
// control asks for.
constexpr CGFloat kUnlimited = std::numeric_limits<CGFloat>::max();

} // namespace

const SelectorTable* IconViewController::selectorTable() const
{
    // Built on the first call and shared by all instances, with the base class's table as its
    // parent. The names must match the strings given to the buttons below; the colon in
    // "showIcon:" marks the action that takes the sender.
    static const SelectorTable table(BaseViewController::selectorTable(),
        { SelectorTable::action("add", &IconViewController::add),
            SelectorTable::action("remove", &IconViewController::remove),
            SelectorTable::action("reset", &IconViewController::reset),
            SelectorTable::action("showIcon:", &IconViewController::showIcon) });
    return &table;
}

std::weak_ptr<IconViewController> IconViewController::weakSelf()
{
    // Needs the controller to be owned by a shared_ptr already, so it cannot be used from a
    // constructor. Handlers kept by the page's own views capture this weak pointer; a strong one
    // would make the controller and its views keep each other alive.
    return std::static_pointer_cast<IconViewController>(shared_from_this());
}

void IconViewController::loadView() { setView(makeObject<QZFlipView>()); }

void IconViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->addSubview(scrollView());
    root->addSubview(addBtn());
    root->addSubview(removeBtn());
    root->addSubview(tipsLabel());
    root->addSubview(resetBtn());
    root->addSubview(showIconBtn());
    root->addSubview(moreBtn());
}

void IconViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    // Loading at each appearance, not once in viewDidLoad(), lets the page pick up a flag or list
    // that changed while it was hidden.
    refresh();
}

// MARK: Views

const std::shared_ptr<NSScrollView>& IconViewController::scrollView()
{
    if (!m_scrollView)
        m_scrollView = ListPage::makeScrollView(tableView());
    return m_scrollView;
}

const std::shared_ptr<BaseTableView>& IconViewController::tableView()
{
    if (!m_tableView) {
        auto self = std::static_pointer_cast<IconViewController>(shared_from_this());
        // The identifiers are what viewForTableColumn() compares to choose a cell, so a column
        // renamed here must be renamed there as well.
        m_tableView = ListPage::makeTable(
            {
                { .identifier = "FileIconCheckView", .width = ListPage::enableColumnWidth() },
                { .identifier = "FileIconIconView",
                    .title = "Icon",
                    .width = ListPage::iconColumnWidth(),
                    .centredTitle = true,
                    .resizesWithTable = true },
                { .identifier = "FileIconSizeView", .title = "Size", .width = 120 },
                { .identifier = "FileIconNameView", .title = "Display Name (Click to Edit / Hold to Drag)" },
            },
            kRowHeight, self, self);
        auto weak = weakSelf();
        m_allCheckView = ListPage::addHeadCheck(*m_tableView, [weak](bool enable) {
            auto self = weak.lock();
            if (!self)
                return;
            // The models are shared with the config, so setting the flag here changes the config's
            // entries and the list need not be handed back before saving.
            for (auto& icon : self->m_dataArr)
                icon->setEnable(enable);
            // Cells read their check state from the model when they are made, so the visible boxes
            // show the new value only after a reload.
            self->tableView()->reloadData();
            AppManager::shared()->saveConfigToLocal();
        });
    }
    return m_tableView;
}

const std::shared_ptr<NSButton>& IconViewController::addBtn()
{
    if (!m_addBtn)
        m_addBtn = NSButton::buttonWithTitle(String::local("+"), shared_from_this(), "add");
    return m_addBtn;
}

const std::shared_ptr<NSButton>& IconViewController::removeBtn()
{
    if (!m_removeBtn) {
        m_removeBtn = NSButton::buttonWithTitle("-", shared_from_this(), "remove");
        // Nothing is selected at first; tableViewSelectionDidChange() enables the button once a
        // row is.
        m_removeBtn->setEnabled(false);
    }
    return m_removeBtn;
}

const std::shared_ptr<NSButton>& IconViewController::resetBtn()
{
    if (!m_resetBtn)
        m_resetBtn = NSButton::buttonWithTitle(String::local("Reset"), shared_from_this(), "reset");
    return m_resetBtn;
}

const std::shared_ptr<NSTextField>& IconViewController::tipsLabel()
{
    if (!m_tipsLabel) {
        m_tipsLabel = NSTextField::labelWithString("*" + String::local("Custom icon size"));
        m_tipsLabel->setTextColor(NSColor::textColor()->colorWithAlphaComponent(0.5));
        m_tipsLabel->setFont(Font(10));
    }
    return m_tipsLabel;
}

const std::shared_ptr<NSButton>& IconViewController::showIconBtn()
{
    if (!m_showIconBtn)
        m_showIconBtn = NSButton::checkboxWithTitle(String::local("Show Icon"), shared_from_this(), "showIcon:");
    return m_showIconBtn;
}

const std::shared_ptr<NSButton>& IconViewController::moreBtn()
{
    // This button runs a closure instead of a named action, so it has no entry in selectorTable().
    if (!m_moreBtn)
        m_moreBtn = NSButtonWithTitle(String::local("More icon"), nullptr, NSColor::controlAccentColor(),
            [](NSControl&) { openUrl(kMoreIconsURL); });
    return m_moreBtn;
}

// MARK: Loading and actions

void IconViewController::showAllEnabled()
{
    // Yields true for an empty list as well, since no entry is disabled. With three rows of which
    // one is off it yields false.
    bool all = std::all_of(m_dataArr.begin(), m_dataArr.end(), [](auto& icon) { return icon->enable(); });
    ListPage::showAllEnabled(*m_allCheckView, all);
}

void IconViewController::refresh()
{
    auto config = AppManager::shared()->config();
    if (!config)
        return;
    showIconBtn()->setState(checkState(config->shouldShowMenuIconOfFileIcon()));
    // Copies the pointers, not the icons: both lists refer to the same models, but their order and
    // length are independent from here on.
    m_dataArr = config->fileIconList();
    tableView()->reloadData();
    // Has to follow the tableView() call above, which creates the head check box on first use.
    showAllEnabled();
}

void IconViewController::add()
{
    auto panel = NSOpenPanel::openPanel();
    panel->setCanChooseDirectories(false);
    panel->setCanCreateDirectories(false);
    panel->setCanChooseFiles(true);
    panel->setShowsHiddenFiles(true);
    panel->setAllowsMultipleSelection(true);
    panel->setAllowedFileTypes({ "png" });
    auto weak = weakSelf();
    // Runs when the user closes the panel, by which time the page or the config may be gone, so
    // both are looked up then instead of being captured. The panel itself is captured because the
    // chosen URLs are read from it.
    panel->beginWithCompletionHandler([weak, panel](NSModalResponse response) {
        auto self = weak.lock();
        auto config = AppManager::shared()->config();
        if (!self || !config || response != NSModalResponseOK)
            return;
        for (auto& url : panel->URLs()) {
            // Each file is decoded and converted to TIFF before it is accepted. One that cannot be
            // read or converted is skipped without stopping the rest: of three chosen files with
            // one damaged, two are added.
            auto image = NSImage::imageWithContentsOfFile(url->path());
            auto tiff = image ? image->TIFFRepresentation() : std::nullopt;
            if (!tiff)
                continue;
            // The file name becomes the display name with its extension, such as "logo.png", and
            // the new icon starts enabled.
            self->m_dataArr.push_back(makeObject<FileIconModel>(std::move(*tiff), url->lastPathComponent(), true));
            QZLOG("添加文件(夹)图标 成功：" + url->path());
        }
        self->tableView()->reloadData();
        config->setFileIconList(self->m_dataArr);
    });
}

void IconViewController::remove()
{
    auto config = AppManager::shared()->config();
    // selectedRow() is -1 when no row is selected. The upper bound guards the erase() below
    // against an index past the end of the list.
    long row = tableView()->selectedRow();
    if (!config || row < 0 || row >= long(m_dataArr.size()))
        return;
    m_dataArr.erase(m_dataArr.begin() + row);
    tableView()->reloadData();
    // The selected entry is gone, so the button stays off until the table reports a selection
    // again.
    removeBtn()->setEnabled(false);
    config->setFileIconList(m_dataArr);
}

void IconViewController::reset()
{
    auto weak = weakSelf();
    ListPage::confirmReset(view()->window(), [weak] {
        auto self = weak.lock();
        auto config = AppManager::shared()->config();
        if (!self || !config)
            return;
        // Both settings are written before refresh(), because it reads the flag and the list back
        // from the config.
        config->setFileIconList(FileIconModel::defaultList());
        config->setShouldShowMenuIconOfFileIcon(true);
        self->refresh();
    });
}

void IconViewController::showIcon(const NSObjectRef& sender)
{
    // A sender that is not a button is ignored, as there is no state to read from it.
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    if (auto config = AppManager::shared()->config(); config && button)
        config->setShouldShowMenuIconOfFileIcon(button->state() == NSControlStateValueOn);
}

// MARK: Table

long IconViewController::numberOfRowsInTableView(NSTableView&) { return long(m_dataArr.size()); }

std::shared_ptr<NSView> IconViewController::viewForTableColumn(NSTableView&, const NSTableColumnRef& column, long row)
{
    // Keeps the index below within m_dataArr; the cast to an unsigned type is valid only after the
    // negative case is ruled out.
    if (!column || row < 0 || row >= long(m_dataArr.size()))
        return nullptr;
    auto& icon = m_dataArr[std::size_t(row)];
    auto& identifier = column->identifier();
    if (identifier == "FileIconCheckView") {
        auto cell = FileIconCheckView::withFrame();
        cell->setModel(icon);
        cell->checkBtn()->setState(checkState(icon->enable()));
        auto weak = weakSelf();
        // The cell has already reported its model as changed, so what remains is to recompute the
        // head check box and save. Saving does not depend on the page still existing.
        cell->setChangedHandler([weak](const FileIconModelRef&) {
            if (auto self = weak.lock())
                self->showAllEnabled();
            AppManager::shared()->saveConfigToLocal();
        });
        return cell;
    }
    if (identifier == "FileIconIconView") {
        auto cell = FileIconIconView::withFrame();
        cell->setModel(icon);
        cell->iconView()->setImage(icon->iconImage());
        return cell;
    }
    if (identifier == "FileIconSizeView") {
        auto cell = FileIconSizeView::withFrame();
        cell->setModel(icon);
        cell->refreshSize();
        return cell;
    }
    if (identifier == "FileIconNameView") {
        auto cell = FileIconNameView::withFrame();
        cell->setModel(icon);
        cell->nameLabel()->setStringValue(icon->name());
        // Captures nothing: a new name affects neither the other rows nor the head check box, so
        // saving is all that is needed.
        cell->setChangedHandler([](const FileIconModelRef&) { AppManager::shared()->saveConfigToLocal(); });
        return cell;
    }
    return nullptr;
}

void IconViewController::tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&)
{
    // Covers deselection too: a selected row of -1 switches the button off.
    removeBtn()->setEnabled(tableView()->selectedRow() >= 0);
}

bool IconViewController::writeRowsWithIndexes(NSTableView&, const NSIndexSet& rows, DragPasteboard& pasteboard)
{
    return ListPage::writeDraggedRows(rows, pasteboard, "文件(夹)图标 ");
}

unsigned IconViewController::validateDrop(NSTableView&, NSDraggingInfo&, long&, NSTableViewDropOperation& operation)
{
    return ListPage::validateDrop(operation);
}

bool IconViewController::acceptDrop(NSTableView&, NSDraggingInfo& info, long row, NSTableViewDropOperation)
{
    auto config = AppManager::shared()->config();
    // Turns the drop into a source and a destination index, checked against the current number of
    // rows. Without a usable move, or without a config to store it in, the drop is refused before
    // the list is touched.
    auto move = ListPage::droppedMove(info, row, m_dataArr.size(), "文件(夹)图标 ");
    if (!config || !move)
        return false;
    ListPage::moveEntry(m_dataArr, move->first, move->second);
    tableView()->reloadData();
    // Moving an entry reorders the page's copy alone, so the whole list goes back to the config to
    // make the new order last.
    config->setFileIconList(m_dataArr);
    return true;
}

// MARK: Layout

void IconViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    // The table keeps 30 points free at each side, 50 above and 122 below for the two rows of
    // controls. In a 700 by 600 page it is 640 by 428, from y 50 to 478. A page smaller than the
    // margins gives a size of zero, not a negative one.
    scrollView()->setFrame({ { 30, 50 },
        { std::max<CGFloat>(0, bounds.size.width - 60), std::max<CGFloat>(0, bounds.size.height - 172) } });
    auto& table = *scrollView();
    // The scroll view settles its contents at the new size first, since the head check box is
    // placed against the table next.
    table.layoutSubtreeIfNeeded();
    ListPage::layoutHeadCheck(*tableView(), *m_allCheckView);
    CGFloat left = x(table), right = maxX(table);
    // All sizes are set before any position, because the right-aligned and centred placements
    // below are computed from them. The casts give the different control types one common element
    // type for the list.
    for (NSControl* control : { (NSControl*)addBtn().get(), (NSControl*)removeBtn().get(), (NSControl*)resetBtn().get(),
             (NSControl*)tipsLabel().get(), (NSControl*)showIconBtn().get(), (NSControl*)moreBtn().get() })
        fitSize(*control, kUnlimited);
    // The add button anchors the first row, and the others are centred on it whatever their
    // heights. With the table ending at 478 it starts at 488; if it is 24 high, the row's centre
    // is 500.
    setOrigin(*addBtn(), { left, maxY(table) + 10 });
    CGFloat row = centerY(*addBtn());
    setX(*removeBtn(), maxX(*addBtn()) + 5);
    setCenterY(*removeBtn(), row);
    setX(*tipsLabel(), maxX(*removeBtn()) + 10);
    setCenterY(*tipsLabel(), row);
    setMaxX(*resetBtn(), right);
    setCenterY(*resetBtn(), row);
    // The second row hangs from the add button, so a taller button pushes it down. In the same
    // example it starts at 512 + 20 = 532.
    setOrigin(*showIconBtn(), { left, maxY(*addBtn()) + 20 });
    setMaxX(*moreBtn(), right);
    setCenterY(*moreBtn(), centerY(*showIconBtn()));
}
