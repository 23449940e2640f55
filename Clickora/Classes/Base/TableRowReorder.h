#pragma once

#include "NSIndexSet.h"

#include <optional>
#include <string>
#include <utility>

class DragPasteboard;

// The drag data and the move of the list pages' row reordering. Dragged rows travel as their indexes (a
// property list of integers) under a pasteboard type private to the application, so text dragged in from
// elsewhere is never read as rows and rows are never offered as text. Main thread.
namespace TableRowReorder {

// The private pasteboard type the list tables register for.
const std::string& pasteboardType();

// Declares the private type on the pasteboard and stores the indexes; on failure the pasteboard is left
// untouched and the error text is given.
bool write(const NSIndexSet& rows, DragPasteboard&, std::string& error);

enum class ReadStatus { noData, unreadable, rows };
struct ReadResult {
    ReadStatus status { ReadStatus::noData };
    NSIndexSet rows {};
    std::string error {};
};
// The dragged rows, or why there are none.
ReadResult read(const DragPasteboard&);

// The move of the last dragged row to a drop above `dropRow` in a list of `count` rows: (from, to) where `to`
// is the position after removing `from`. None when the drop would leave the row where it is, or either index
// lies outside the list.
std::optional<std::pair<std::size_t, std::size_t>> move(const NSIndexSet& rows, long dropRow, std::size_t count);

} // namespace TableRowReorder
