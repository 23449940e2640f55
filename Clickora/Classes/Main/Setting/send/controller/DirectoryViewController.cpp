/*
 * Specialises the folder-list page for the common folders by tying the base class's list access
 * and two check boxes to their settings. Button actions arrive by name through the selector table,
 * while the list travels through the three small overrides at the end. On top of that the page
 * refreshes on a notification, and it supplies drag items that serve both reordering and other
 * applications.
 */
#include "DirectoryViewController.h"

#include "BaseTableView.h"
#include "Config.h"
#include "DragPasteboard.h"
#include "NSObject+Notification.h"
#include "NSPasteboard.h"
#include "NSURL.h"
#include "NotificationNames.h"
#include "Selector.h"
#include "StringLocal.h"
#include "TableRowReorder.h"

// The order of the flags matters: showIcon passes index 0 to setFlag and enableChanged passes 1.
// The action strings must equal the names in selectorTable().
DirectoryViewController::DirectoryViewController()
    : PathListViewController({
        .flags = { { "Show Icon", "showIcon:", &Config::shouldShowMenuIconOfCommonDir,
                       &Config::setShouldShowMenuIconOfCommonDir },
            { "Enable common directories", "enableChanged:", &Config::shouldEnableCommonDir,
                &Config::setShouldEnableCommonDir } },
        .addTitle = String::local("+"),
        .tableInset = 172,
        .addedLog = "添加常用目录 成功：",
        .dragLog = "常用目录 ",
    })
{
}

DirectoryViewController::~DirectoryViewController() { removeAllNotifications(m_observer); }

const SelectorTable* DirectoryViewController::selectorTable() const
{
    // "add", "remove" and "reset" are the action names the base class gives its buttons. The base
    // table is passed in so that its selectors stay reachable.
    static const SelectorTable table(BaseViewController::selectorTable(),
        { SelectorTable::action("add", &DirectoryViewController::add),
            SelectorTable::action("remove", &DirectoryViewController::remove),
            SelectorTable::action("reset", &DirectoryViewController::reset),
            SelectorTable::action("showIcon:", &DirectoryViewController::showIcon),
            SelectorTable::action("enableChanged:", &DirectoryViewController::enableChanged) });
    return &table;
}

void DirectoryViewController::viewDidLoad()
{
    PathListViewController::viewDidLoad();
    // Rows dragged out of the application are copies of the folder.
    tableView()->setDraggingSourceOperationMask(NSDragOperationCopy, false);
    // The handler holds the page weakly, so the registration does not keep a closed page alive.
    std::weak_ptr<DirectoryViewController> weak = std::static_pointer_cast<DirectoryViewController>(shared_from_this());
    addNotification(m_observer, NSNotificationNameAddCommonDirectorySuccessfully, [weak](auto&) {
        if (auto self = weak.lock())
            self->refresh();
    });
}

std::optional<DragPasteboard::Item> DirectoryViewController::pasteboardWriterForRow(NSTableView&, long row)
{
    if (row < 0 || row >= long(dataArr().size()))
        return std::nullopt;
    // The row index under the private type for reordering, and the folder's file URL for other applications.
    DragPasteboard rows;
    std::string error;
    // Writing to a local pasteboard gives the item the same bytes as a reorder drag. A failure has
    // to leave here, because the item below dereferences the data without a further test.
    if (!TableRowReorder::write(NSIndexSet::indexSetWithIndex(std::size_t(row)), rows, error))
        return std::nullopt;
    // The expanded path is needed, since a file URL would take a stored "~" literally.
    auto url = NSURL::fileURLWithPath(dataArr()[std::size_t(row)]->expandedPath(), true)->absoluteString();
    return DragPasteboard::Item { { TableRowReorder::pasteboardType(),
                                      *rows.dataForType(TableRowReorder::pasteboardType()) },
        { NSPasteboardTypeFileURL, Data(url.begin(), url.end()) } };
}

const std::vector<PathModelRef>& DirectoryViewController::list(const Config& config) const
{
    return config.commonDirList();
}

void DirectoryViewController::setList(Config& config, std::vector<PathModelRef> list) const
{
    config.setCommonDirList(std::move(list));
}

std::vector<PathModelRef> DirectoryViewController::defaultList() const { return PathModel::defaultCommonDirList(); }
