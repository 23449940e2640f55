/*
 * Builds a table whose header class depends on the macOS release, and turns a double click on a
 * cell into editing.
 */
#include "BaseTableView.h"

#include "AppInfo.h"
#include "BaseTableHeaderView.h"
#include "NSEvent.h"

namespace {

NSTableHeaderViewRef headerForThisSystem()
{
    if (OS::is26OrLater())
        return makeObject<NSTableHeaderView>();
    return makeObject<BaseTableHeaderView>();
}

} // namespace

BaseTableView::BaseTableView(const NSRect& frame)
    : NSTableView(frame, headerForThisSystem())
{
}

void BaseTableView::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    // The cell is worked out before the base class handles the press, so nothing done there can
    // shift which cell is edited.
    NSPoint point = convertPointFromView(event->locationInWindow(), nullptr);
    long row = rowAtPoint(point);
    long column = columnAtPoint(point);
    NSTableView::mouseDown(event);
    if (row >= 0 && column >= 0 && event->clickCount() >= 2)
        editColumn(column, row, event, true);
}
