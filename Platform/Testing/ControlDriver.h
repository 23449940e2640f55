#pragma once

#include "NSTableView.h"
#include "UIDriver.h"

#include <string>
#include <vector>

class NSPopUpButton;
class NSTextField;
class ScriptedPresenter;

// The gestures of particular controls, made of the events a user's input makes through a UIDriver: choosing a
// pop-up item (the scripted presenter answers the menu the click pops up), typing into a text field and
// committing, and dragging a table row to a drop position. Main thread.
class ControlDriver {
public:
    explicit ControlDriver(UIDriver& driver)
        : m_driver(driver)
    {
    }

    // Clicks the pop-up and picks the item at the titles' path; true when the pop-up then shows that item.
    bool choosePopUpItem(NSPopUpButton&, ScriptedPresenter&, const std::vector<std::string>& titles);
    // Clicks into the field, types the text at the end and presses Return.
    void typeIntoTextField(NSTextField&, const std::string& text);
    // Presses on the middle of the row, drags past the threshold and releases where the table proposes the drop
    // (above a row: its top edge; above the end: the last row's bottom edge; on a row: its middle).
    void dragTableRow(
        NSTableView&, long fromRow, long toRow, NSTableViewDropOperation operation = NSTableViewDropOperation::above);
    // The same, released over another table (for drags between tables).
    void dragTableRow(NSTableView& source, long fromRow, NSTableView& target, long toRow,
        NSTableViewDropOperation operation = NSTableViewDropOperation::above);

private:
    UIDriver& m_driver;
};
