/*
 * Runs a settings page that edits a list of folders; a subclass supplies the list's getter, setter
 * and defaults, and Options supplies the texts and flags. Refreshing copies the list from the
 * settings into m_dataArr, from which the table draws its rows. Adding, removing and dropping
 * change that copy, reload the table and hand the copy back through setList. Renaming works on the
 * entry itself and then asks for a save. Views are created on first request, and the callbacks of
 * the open panel and the reset question hold the page weakly.
 */
#include "PathListViewController.h"

#include "AppManager.h"
#include "CheckState.h"
#include "Config.h"
#include "ListPage.h"
#include "NSButton.h"
#include "NSControl+Extensions.h"
#include "NSOpenPanel.h"
#include "NSScrollView.h"
#include "NSTextField.h"
#include "NSURL.h"
#include "NSView+Frame.h"
#include "NSWindow.h"
#include "QZFlipView.h"
#include "QZLog.h"
#include "QZTextField.h"
#include "SendIconView.h"
#include "SendNameView.h"
#include "SendPathView.h"
#include "StringLocal.h"

#include <limits>

using namespace ViewFrame;

namespace {

constexpr CGFloat kRowHeight = 32;
constexpr CGFloat kPathColumnWidth = 350;
// Passed to fitSize as the limit, so that controls take their natural size.
constexpr CGFloat kUnlimited = std::numeric_limits<CGFloat>::max();

} // namespace

PathListViewController::PathListViewController(Options options)
    : m_options(std::move(options))
{
}

std::weak_ptr<PathListViewController> PathListViewController::weakSelf()
{
    return std::static_pointer_cast<PathListViewController>(shared_from_this());
}

// The root's y has to grow downward, because viewDidLayout places the buttons under the table by
// adding to its maxY.
void PathListViewController::loadView() { setView(makeObject<QZFlipView>()); }

void PathListViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    auto root = view();
    root->addSubview(scrollView());
    root->addSubview(addBtn());
    root->addSubview(removeBtn());
    root->addSubview(resetBtn());
    for (std::size_t index = 0; index < m_options.flags.size(); ++index)
        root->addSubview(flagBtn(index));
}

void PathListViewController::viewWillAppear()
{
    BaseViewController::viewWillAppear();
    // Each appearance reads the settings again, so changes made elsewhere while the page was
    // hidden show up.
    refresh();
}

// MARK: Views

const std::shared_ptr<NSScrollView>& PathListViewController::scrollView()
{
    if (!m_scrollView)
        m_scrollView = ListPage::makeScrollView(tableView());
    return m_scrollView;
}

const std::shared_ptr<BaseTableView>& PathListViewController::tableView()
{
    if (!m_tableView) {
        // The page serves as both data source and delegate. shared_from_this() needs an owning
        // shared_ptr, so the views must not be requested from a constructor.
        auto self = std::static_pointer_cast<PathListViewController>(shared_from_this());
        m_tableView = ListPage::makeTable(
            {
                { .identifier = SendIconView::identifier(),
                    .title = "Icon",
                    .width = ListPage::iconColumnWidth(),
                    .centredTitle = true,
                    .resizesWithTable = true },
                { .identifier = SendPathView::identifier(), .title = "Real path", .width = kPathColumnWidth },
                { .identifier = SendNameView::identifier(), .title = "Display Name (Click to Edit / Hold to Drag)" },
            },
            kRowHeight, self, self);
    }
    return m_tableView;
}

const std::shared_ptr<NSButton>& PathListViewController::addBtn()
{
    if (!m_addBtn)
        m_addBtn = NSButton::buttonWithTitle(m_options.addTitle, shared_from_this(), "add");
    return m_addBtn;
}

const std::shared_ptr<NSButton>& PathListViewController::removeBtn()
{
    if (!m_removeBtn) {
        m_removeBtn = NSButton::buttonWithTitle("-", shared_from_this(), "remove");
        // Nothing is selected at first; tableViewSelectionDidChange switches the button on.
        m_removeBtn->setEnabled(false);
    }
    return m_removeBtn;
}

const std::shared_ptr<NSButton>& PathListViewController::resetBtn()
{
    if (!m_resetBtn)
        m_resetBtn = NSButton::buttonWithTitle(String::local("Reset"), shared_from_this(), "reset");
    return m_resetBtn;
}

const std::shared_ptr<NSButton>& PathListViewController::flagBtn(std::size_t index)
{
    // The first request creates the boxes for all flags together, so indexes match m_options.flags
    // whichever box is asked for first.
    if (m_flagBtns.empty()) {
        for (auto& flag : m_options.flags)
            m_flagBtns.push_back(
                NSButton::checkboxWithTitle(String::local(flag.title), shared_from_this(), flag.action));
    }
    // An index beyond the flags throws std::out_of_range, also on a page without flags.
    return m_flagBtns.at(index);
}

// MARK: Loading and actions

void PathListViewController::refresh()
{
    auto config = AppManager::shared()->config();
    if (!config)
        return;
    // The getter is a pointer to a Config member function, so the flag's entry in the options
    // alone decides which setting the box shows.
    for (std::size_t index = 0; index < m_options.flags.size(); ++index)
        flagBtn(index)->setState(checkState(((*config).*m_options.flags[index].get)()));
    // The rows must be replaced before the reload, which takes its row count from m_dataArr.
    m_dataArr = list(*config);
    tableView()->reloadData();
}

void PathListViewController::setFlag(std::size_t index, const NSObjectRef& sender)
{
    // A sender that is no button gives null here, and the setting then stays as it is.
    auto button = std::dynamic_pointer_cast<NSButton>(sender);
    if (auto config = AppManager::shared()->config(); config && button && index < m_options.flags.size())
        ((*config).*m_options.flags[index].set)(button->state() == NSControlStateValueOn);
}

void PathListViewController::add()
{
    auto panel = NSOpenPanel::openPanel();
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setShowsHiddenFiles(true);
    panel->setAllowsMultipleSelection(true);
    auto weak = weakSelf();
    // The handler keeps the panel alive so that its URLs can still be read, but holds the page
    // weakly, as the page may be gone by the time the user answers.
    panel->beginWithCompletionHandler([weak, panel](NSModalResponse response) {
        auto self = weak.lock();
        // The settings are fetched when the panel closes, not when it opens.
        auto config = AppManager::shared()->config();
        if (!self || !config || response != NSModalResponseOK)
            return;
        for (auto& url : panel->URLs()) {
            // The empty name makes the name column show the folder's own display name. New entries
            // go to the end, with no check for folders already listed.
            self->m_dataArr.push_back(makeObject<PathModel>(url->path(), ""));
            QZLOG(self->m_options.addedLog + url->path());
        }
        self->tableView()->reloadData();
        // One store after the loop covers the whole selection.
        self->setList(*config, self->m_dataArr);
    });
}

void PathListViewController::remove()
{
    auto config = AppManager::shared()->config();
    long row = tableView()->selectedRow();
    // With no row selected the index is -1, which must not reach the erase below.
    if (!config || row < 0 || row >= long(m_dataArr.size()))
        return;
    m_dataArr.erase(m_dataArr.begin() + row);
    tableView()->reloadData();
    // Only a later selection change switches the button on again.
    removeBtn()->setEnabled(false);
    setList(*config, m_dataArr);
}

void PathListViewController::reset()
{
    auto weak = weakSelf();
    ListPage::confirmReset(view()->window(), [weak] {
        auto self = weak.lock();
        auto config = AppManager::shared()->config();
        if (!self || !config)
            return;
        // The list and flags are written first, because refresh() below fills the rows and boxes
        // from the settings. Each flag of the page becomes true, whatever it was before.
        self->setList(*config, self->defaultList());
        for (auto& flag : self->m_options.flags)
            ((*config).*flag.set)(true);
        self->refresh();
    });
}

// MARK: Table

long PathListViewController::numberOfRowsInTableView(NSTableView&) { return long(m_dataArr.size()); }

std::shared_ptr<NSView> PathListViewController::viewForTableColumn(
    NSTableView&, const NSTableColumnRef& column, long row)
{
    if (!column || row < 0 || row >= long(m_dataArr.size()))
        return nullptr;
    // The cells receive the entry itself and not a copy, so a name typed into one lands directly
    // in the list's entry.
    auto& entry = m_dataArr[std::size_t(row)];
    auto& identifier = column->identifier();
    if (identifier == SendIconView::identifier()) {
        auto cell = SendIconView::withFrame();
        cell->setModel(entry);
        return cell;
    }
    if (identifier == SendPathView::identifier()) {
        auto cell = SendPathView::withFrame();
        cell->setModel(entry);
        // SendPathView's setModel only keeps the entry, so the text has to be set here. It is the
        // stored path, while the icon column works with the expanded one.
        cell->titleLabel()->setStringValue(entry->path());
        cell->setNeedsLayout(true);
        return cell;
    }
    if (identifier == SendNameView::identifier()) {
        auto cell = SendNameView::withFrame();
        cell->setModel(entry);
        // The name is already in the entry when this runs, so saving is enough and setList is not
        // needed. The handler captures nothing and thus does not depend on the page's lifetime.
        cell->setChangedHandler([](const PathModelRef&) { AppManager::shared()->saveConfigToLocal(); });
        return cell;
    }
    // A column with an unknown identifier gets no view.
    return nullptr;
}

void PathListViewController::tableViewSelectionDidChange(const std::shared_ptr<NSNotification>&)
{
    removeBtn()->setEnabled(tableView()->selectedRow() >= 0);
}

bool PathListViewController::writeRowsWithIndexes(NSTableView&, const NSIndexSet& rows, DragPasteboard& pasteboard)
{
    return ListPage::writeDraggedRows(rows, pasteboard, m_options.dragLog);
}

unsigned PathListViewController::validateDrop(NSTableView&, NSDraggingInfo&, long&, NSTableViewDropOperation& operation)
{
    return ListPage::validateDrop(operation);
}

bool PathListViewController::acceptDrop(NSTableView&, NSDraggingInfo& info, long row, NSTableViewDropOperation)
{
    auto config = AppManager::shared()->config();
    auto move = ListPage::droppedMove(info, row, m_dataArr.size(), m_options.dragLog);
    // A refused drop leaves before anything is changed, so rows and settings stay as they were.
    if (!config || !move)
        return false;
    // The local rows are moved first; the table and the settings then both take the new order from
    // them.
    ListPage::moveEntry(m_dataArr, move->first, move->second);
    tableView()->reloadData();
    setList(*config, m_dataArr);
    return true;
}

// MARK: Layout

void PathListViewController::viewDidLayout()
{
    BaseViewController::viewDidLayout();
    auto bounds = view()->bounds();
    // Leaves 30 points on each side: a page 660 wide gives a table 600 wide at x 30. Below 60 the
    // width stays at 0 instead of turning negative.
    CGFloat width = std::max<CGFloat>(0, bounds.size.width - 60);
    // The table starts 50 points from the top. With an inset of 172, a page 500 high gives a
    // height of 328, so the table ends at 378 and 122 points remain for the controls.
    scrollView()->setFrame({ { (bounds.size.width - width) / 2, 50 },
        { width, std::max<CGFloat>(0, bounds.size.height - m_options.tableInset) } });
    auto& table = *scrollView();
    table.layoutSubtreeIfNeeded();
    CGFloat left = x(table), right = maxX(table);
    // Sizes come before positions, because the right edges and centres used below depend on them.
    for (auto* control : { addBtn().get(), removeBtn().get(), resetBtn().get() })
        fitSize(*control, kUnlimited);
    setOrigin(*addBtn(), { left, maxY(table) + 10 });
    // Read only after the add button has its place; the other two buttons are centred on this
    // line.
    CGFloat row = centerY(*addBtn());
    setX(*removeBtn(), maxX(*addBtn()) + 5);
    setCenterY(*removeBtn(), row);
    // Add and reset line up with the table's left and right edges.
    setMaxX(*resetBtn(), right);
    setCenterY(*resetBtn(), row);
    // The first box under the buttons at the left, the second at half the page's width on its line, the third
    // under the second.
    for (std::size_t index = 0; index < m_options.flags.size(); ++index) {
        // Boxes are placed in ascending order, since the second takes its y from the first and
        // later ones their y from the box before. A fourth box would thus stand 10 points under
        // the third.
        auto& box = *flagBtn(index);
        fitSize(box, kUnlimited);
        if (index == 0)
            setOrigin(box, { left, maxY(*addBtn()) + 20 });
        else if (index == 1)
            setOrigin(box, { bounds.size.width / 2, y(*flagBtn(0)) });
        else
            setOrigin(box, { bounds.size.width / 2, maxY(*flagBtn(index - 1)) + 10 });
    }
}
