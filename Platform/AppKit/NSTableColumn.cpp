/*
 * Keeps the width within its limits and has the owning table, if it is still alive, tile again
 * after a width or visibility change.
 */
#include "NSTableColumn.h"

#include "NSTableView.h"

#include <algorithm>

NSTableColumn::NSTableColumn(std::string identifier)
    : m_identifier(std::move(identifier))
{
}

void NSTableColumn::setWidth(CGFloat width)
{
    // The inner max keeps the bounds in order when the minimum has been raised past the maximum:
    // limits of 50 and 30 give 50.
    m_width = std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth));
    tableNeedsTiling();
}

void NSTableColumn::setMinWidth(CGFloat width)
{
    m_minWidth = std::max(0.0, width);
    if (m_width < m_minWidth)
        setWidth(m_minWidth);
}

void NSTableColumn::setMaxWidth(CGFloat width)
{
    m_maxWidth = std::max(m_minWidth, width);
    if (m_width > m_maxWidth)
        setWidth(m_maxWidth);
}

void NSTableColumn::setHidden(bool hidden)
{
    m_hidden = hidden;
    tableNeedsTiling();
}

void NSTableColumn::tableNeedsTiling()
{
    if (auto table = m_tableView.lock())
        table->tile();
}
