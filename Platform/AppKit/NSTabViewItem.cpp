/*
 * A view controller takes precedence over a directly set view, which stays stored and is used
 * again if the controller is cleared.
 */
#include "NSTabViewItem.h"

#include "NSViewController.h"

NSTabViewItem::NSTabViewItem(Value identifier)
    : m_identifier(std::move(identifier))
{
}

std::shared_ptr<NSTabViewItem> NSTabViewItem::tabViewItemWithViewController(
    const std::shared_ptr<NSViewController>& controller)
{
    auto item = makeObject<NSTabViewItem>();
    item->setViewController(controller);
    return item;
}

void NSTabViewItem::setViewController(std::shared_ptr<NSViewController> controller)
{
    m_viewController = std::move(controller);
    // The title fills only an empty label and is copied at this moment, so later title changes do
    // not reach the tab.
    if (m_viewController && m_label.empty())
        m_label = m_viewController->title();
}

std::shared_ptr<NSView> NSTabViewItem::view() const
{
    if (m_viewController)
        return m_viewController->view();
    return m_view;
}
