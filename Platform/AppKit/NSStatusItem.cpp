/*
 * Creates the button lazily, because its link back to the item needs shared_from_this(), which
 * cannot work in the constructor before a shared_ptr owns the item.
 */
#include "NSStatusItem.h"

#include "NSMenu.h"
#include "NSStatusBar.h"
#include "NSStatusBarButton.h"

NSStatusItem::NSStatusItem(const std::shared_ptr<NSStatusBar>& statusBar, CGFloat length)
    : m_statusBar(statusBar)
    , m_length(length)
{
}

const std::shared_ptr<NSStatusBarButton>& NSStatusItem::button()
{
    if (!m_button) {
        m_button = makeObject<NSStatusBarButton>();
        m_button->setStatusItem(std::static_pointer_cast<NSStatusItem>(shared_from_this()));
    }
    return m_button;
}
