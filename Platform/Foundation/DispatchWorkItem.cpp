/*
 * Runs a stored block unless the item was cancelled beforehand.
 */
#include "DispatchWorkItem.h"

DispatchWorkItem::DispatchWorkItem(std::function<void()> block)
    : m_block(std::move(block))
{
}

void DispatchWorkItem::perform()
{
    if (!m_cancelled && m_block)
        m_block();
}
