#pragma once

#include "BaseTableView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class NSScrollView;
class NSWindow;
class NewCheckHeadView;

// The parts every list page of the settings window builds the same way: its table of cell columns in a
// bordered scroll view, the "Enable" box over the first column's header, row reordering by drag, and the
// confirmation of a reset. Main thread.
namespace ListPage {

struct Column {
    std::string identifier;
    // Localisation key; empty for no title.
    std::string title {};
    // The column's width; none leaves the table's default.
    std::optional<CGFloat> width {};
    bool centredTitle { false };
    bool resizesWithTable { false };
};

// The widths of the first two columns: the localised "Enable" plus 20, and the localised "Icon" but at least 40.
CGFloat enableColumnWidth();
CGFloat iconColumnWidth();
// The width of a localised title in the header font (unlimited, or within maxWidth), but at least minWidth.
CGFloat titleWidth(const std::string& key, CGFloat minWidth, std::optional<CGFloat> maxWidth = std::nullopt);

// A table with the page as data source and delegate, a clear background, the row height, fixed column order,
// rows moved inside the application only, and accepting the private row-drag type.
std::shared_ptr<BaseTableView> makeTable(const std::vector<Column>&, CGFloat rowHeight,
    const std::shared_ptr<NSTableViewDataSource>&, const std::shared_ptr<NSTableViewDelegate>&);
// The scroll view that shows the table: no background, a bezel border and a vertical scroller.
std::shared_ptr<NSScrollView> makeScrollView(const std::shared_ptr<NSTableView>&);
// The "Enable" box laid over the first column's header; the handler hears every click.
std::shared_ptr<NewCheckHeadView> addHeadCheck(NSTableView&, std::function<void(bool)> handler);
// Places the box over the first column's header, 5 points in (on every layout of the page).
void layoutHeadCheck(NSTableView&, NewCheckHeadView&);
// Sets the box to whether every row is enabled.
void showAllEnabled(NewCheckHeadView&, bool allEnabled);

// A drop between rows is a move, a drop onto a row is refused.
unsigned validateDrop(NSTableViewDropOperation);
// Puts the dragged rows on the drag pasteboard under the private type; a failure is logged after the page's
// prefix ("工具箱 ") and the drag still starts.
bool writeDraggedRows(const NSIndexSet&, DragPasteboard&, const std::string& logPrefix);
// The move (from, to) a drop above `row` asks of a list of `count` rows; none refuses it. Unreadable drag data
// is logged after the page's prefix.
std::optional<std::pair<std::size_t, std::size_t>> droppedMove(
    NSDraggingInfo&, long row, std::size_t count, const std::string& logPrefix);
// Takes the entry at `from` out of the list and puts it at `to`.
template <typename List> void moveEntry(List& list, std::size_t from, std::size_t to)
{
    auto entry = list[from];
    list.erase(list.begin() + long(from));
    list.insert(list.begin() + long(to), entry);
}

// Asks "Kind tips" / "Reset page content" as a sheet on the window; `reset` runs on "Sure".
void confirmReset(const std::shared_ptr<NSWindow>&, std::function<void()> reset);

} // namespace ListPage
