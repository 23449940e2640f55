/*
 * Drives controls as a user would, by turning a request such as "drag row 2 below row 5" into
 * clicks, typing and mouse events sent through `m_driver`. Row positions are worked out in table
 * coordinates and converted to window points before any event is sent.
 */
#include "ControlDriver.h"

#include "NSPopUpButton.h"
#include "NSTextField.h"
#include "NSWindow.h"
#include "ScriptedPresenter.h"

bool ControlDriver::choosePopUpItem(
    NSPopUpButton& popUp, ScriptedPresenter& presenter, const std::vector<std::string>& titles)
{
    // Also protects `titles.back()` below, which is undefined on an empty vector.
    if (titles.empty())
        return false;
    // The choice is given to the presenter before the click, so it is ready when the menu opens.
    // Only the last title of the path is compared afterwards.
    presenter.chooseMenuItem(titles);
    m_driver.click(popUp);
    auto item = popUp.selectedItem();
    return item && item->title() == titles.back();
}

void ControlDriver::typeIntoTextField(NSTextField& field, const std::string& text)
{
    // Clicking first directs the typed text to this field.
    m_driver.click(field);
    m_driver.typeTextAndCommit(text);
}

void ControlDriver::dragTableRow(NSTableView& table, long fromRow, long toRow, NSTableViewDropOperation operation)
{
    dragTableRow(table, fromRow, table, toRow, operation);
}

void ControlDriver::dragTableRow(
    NSTableView& source, long fromRow, NSTableView& target, long toRow, NSTableViewDropOperation operation)
{
    NSRect from = source.rectOfRow(fromRow);
    NSPoint start = m_driver.pointInWindow(source, NSPoint { CGRectGetMidX(from), CGRectGetMidY(from) });
    NSPoint end;
    if (operation == NSTableViewDropOperation::on) {
        NSRect row = target.rectOfRow(toRow);
        end = m_driver.pointInWindow(target, NSPoint { CGRectGetMidX(row), CGRectGetMidY(row) });
    } else if (toRow >= target.numberOfRows() && target.numberOfRows() > 0) {
        // Dropping past the end aims 1 point inside the last row's far edge: with 3 rows, `toRow`
        // 3 uses row 2.
        NSRect last = target.rectOfRow(target.numberOfRows() - 1);
        end = m_driver.pointInWindow(target, NSPoint { CGRectGetMidX(last), CGRectGetMaxY(last) - 1 });
    } else {
        NSRect row = target.rectOfRow(std::max(0l, toRow));
        end = m_driver.pointInWindow(target, NSPoint { CGRectGetMidX(row), row.origin.y + 1 });
    }
    m_driver.sendEvent({ .type = NSEventType::leftMouseDown, .locationInWindow = start, .clickCount = 1 });
    // A small first move, 4 points on each axis, separates the start of the drag from the jump to
    // the target.
    m_driver.sendEvent({ .type = NSEventType::leftMouseDragged, .locationInWindow = { start.x + 4, start.y - 4 } });
    m_driver.sendEvent({ .type = NSEventType::leftMouseDragged, .locationInWindow = end });
    m_driver.sendEvent({ .type = NSEventType::leftMouseUp, .locationInWindow = end, .clickCount = 1 });
}
