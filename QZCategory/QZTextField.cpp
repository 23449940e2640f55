#include "QZTextField.h"

#include "QZTextFieldCell.h"

QZTextField::QZTextField(NSRect frame)
    : NSTextField(frame)
{
    setCell(std::make_shared<QZTextFieldCell>());
    setEditable(true);
}

void QZTextField::setLineFeed(bool lineFeed)
{
    m_lineFeed = lineFeed;
    if (auto& cell = this->cell())
        cell->setScrollable(!lineFeed);
}
