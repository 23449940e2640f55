/*
 * Carries row indexes through a drag and works out the resulting move. The writer and the reader
 * share one pasteboard type and one format, a property list array of integers, so a change to
 * either must be made in both.
 */
#include "TableRowReorder.h"

#include "AppInfo.h"
#include "DragPasteboard.h"
#include "PropertyList.h"
#include "Value.h"

namespace TableRowReorder {

const std::string& pasteboardType()
{
    static const std::string type = kBundle_Id() + ".table-rows";
    return type;
}

bool write(const NSIndexSet& rows, DragPasteboard& pasteboard, std::string& error)
{
    Array indexes;
    for (auto index : rows)
        indexes.push_back(Value(static_cast<std::int64_t>(index)));
    // Encoding comes before the pasteboard is touched, which is what keeps it intact on failure.
    auto data = PropertyList::encode(Value(std::move(indexes)));
    if (!data) {
        error = "the row indexes cannot be encoded";
        return false;
    }
    pasteboard.declareTypes({ pasteboardType() });
    pasteboard.setData(*data, pasteboardType());
    return true;
}

ReadResult read(const DragPasteboard& pasteboard)
{
    auto data = pasteboard.dataForType(pasteboardType());
    if (!data)
        return {};
    auto decoded = PropertyList::decode(*data);
    auto* list = decoded ? decoded->array() : nullptr;
    if (!list)
        return { ReadStatus::unreadable, {}, "the drag data is not a list of row indexes" };
    NSIndexSet rows;
    for (auto& element : *list) {
        // Booleans are refused before the integer conversion, and a single bad entry rejects the
        // whole list.
        auto index = element.isBool() ? std::nullopt : element.toInt64();
        if (!index || *index < 0)
            return { ReadStatus::unreadable, {}, "the drag data holds an entry that is no row index" };
        rows.addIndex(static_cast<std::size_t>(*index));
    }
    return { ReadStatus::rows, std::move(rows), {} };
}

std::optional<std::pair<std::size_t, std::size_t>> move(const NSIndexSet& rows, long dropRow, std::size_t count)
{
    auto last = rows.lastIndex();
    // A drop row equal to the count is valid: it means below the last row.
    if (!last || dropRow < 0 || static_cast<std::size_t>(dropRow) > count || *last >= count)
        return std::nullopt;
    auto from = *last;
    auto row = static_cast<std::size_t>(dropRow);
    // With row 2 dragged, a drop above row 2 or above row 3 changes nothing.
    if (from == row || from + 1 == row)
        return std::nullopt;
    // Removing the entry shifts later rows up by one. In a list of 5, row 1 dropped above row 4
    // gives (1, 3), while row 3 dropped above row 1 gives (3, 1).
    return std::pair { from, from < row ? row - 1 : row };
}

} // namespace TableRowReorder
