/*
 * Gives its fields a QZTextFieldCell; a label starts as an ordinary editable field, which
 * becomeLabel then converts.
 */
#include "QZTextField.h"

#include "NSColor.h"
#include "QZTextFieldCell.h"

QZTextField::QZTextField(NSRect frame)
    : NSTextField(frame)
{
    setCell(std::make_shared<QZTextFieldCell>());
    setEditable(true);
}

std::shared_ptr<QZTextField> QZTextField::labelWithString(const std::string& string)
{
    auto field = makeObject<QZTextField>();
    field->becomeLabel(string);
    return field;
}

void QZTextField::setLineFeed(bool lineFeed)
{
    // The flag is kept even when there is no cell to apply it to.
    m_lineFeed = lineFeed;
    if (auto& cell = this->cell())
        cell->setScrollable(!lineFeed);
}
