/*
 * Creates menu entries and keeps their two outside links in order: the target that receives the
 * action and the tie between an item and its submenu. A target is held weakly, with a strong hold
 * added only on request. The submenu tie has two ends, so setSubmenu() updates the menu's parent
 * whenever it changes the item's own pointer.
 */
#include "NSMenuItem.h"

#include "NSMenu.h"
#include "SystemLog.h"

#include <fmt/format.h>

NSMenuItem::NSMenuItem(std::string title, std::string action, std::string keyEquivalent)
    : m_title(std::move(title))
    , m_action(std::move(action))
    , m_keyEquivalent(std::move(keyEquivalent))
{
}

std::shared_ptr<NSMenuItem> NSMenuItem::makeItem(std::string title, std::string action, std::string keyEquivalent)
{
    return makeObject<NSMenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
}

std::shared_ptr<NSMenuItem> NSMenuItem::separatorItem()
{
    auto item = makeObject<NSMenuItem>();
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

NSObjectRef NSMenuItem::target() const
{
    if (m_strongTarget)
        return m_strongTarget;
    return m_weakTarget.lock();
}

void NSMenuItem::setTarget(const NSObjectRef& target, TargetHold hold)
{
    m_strongTarget = hold == TargetHold::Strong ? target : nullptr;
    m_weakTarget = target;
    // Taken now, while the target is known to exist, so targetType() can answer later without
    // locking the weak pointer.
    m_targetType = target ? &typeid(*target) : nullptr;
}

void NSMenuItem::setSubmenu(std::shared_ptr<NSMenu> submenu)
{
    if (submenu == m_submenu)
        return;
    if (submenu) {
        auto parent = submenu->parentItem();
        if (parent && parent.get() != this) {
            NSLog(fmt::format("Refusing submenu \"{}\" of item \"{}\": it is already the submenu of \"{}\"",
                submenu->title(), m_title, parent->title()));
            // A refusal leaves the present submenu attached.
            return;
        }
    }
    // Clearing the old menu's parent lets another item take it; otherwise the check above would
    // refuse it there.
    if (m_submenu)
        m_submenu->setParentItem(nullptr);
    m_submenu = std::move(submenu);
    // An item not owned by a shared_ptr locks to null here, whereas shared_from_this() would
    // throw.
    if (m_submenu)
        m_submenu->setParentItem(std::static_pointer_cast<NSMenuItem>(weak_from_this().lock()));
}

std::string NSMenuItem::description() const
{
    if (m_separator)
        return "<NSMenuItem separator>";
    return fmt::format("<NSMenuItem \"{}\" action={} tag={}>", m_title, m_action.empty() ? "none" : m_action, m_tag);
}
