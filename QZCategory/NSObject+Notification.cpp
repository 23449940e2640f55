/*
 * Routes notifications from three centres to closures stored with each object. Adding registers
 * the object with a centre under that centre's selector and puts the closure in a table keyed by
 * notification name. When a notification arrives, the selector leads to receive, which looks the
 * name up in the matching table and runs the closure. A Centre value picks the association key,
 * the selector and the centre, so the public add and remove functions are thin wrappers over add,
 * removeOne and removeAll.
 */
#include "NSObject+Notification.h"

#include "NSDistributedNotificationCenter.h"
#include "NSWorkspace.h"
#include "Selector.h"

namespace {

using HandlerTable = std::map<NSNotificationName, NotificationHandler>;

// One private association key per centre.
const char kDefaultKey = 0;
// The address serves as the key; the stored character is never read.
const char kDistributedKey = 0;
const char kWorkspaceKey = 0;

// A new value here needs a case in keyFor, selectorFor and centreFor, an entry in the selector
// table and a place in the loop of notificationHandlers.
enum class Centre { Default, Distributed, Workspace };

const void* keyFor(Centre centre)
{
    switch (centre) {
    case Centre::Default:
        return &kDefaultKey;
    case Centre::Distributed:
        return &kDistributedKey;
    case Centre::Workspace:
        return &kWorkspaceKey;
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return nullptr;
}

const char* selectorFor(Centre centre)
{
    switch (centre) {
    case Centre::Default:
        return "received:";
    case Centre::Distributed:
        return "receivedDistributed:";
    case Centre::Workspace:
        return "receivedWorkspace:";
    }
    return "";
}

std::shared_ptr<NSNotificationCenter> centreFor(Centre centre)
{
    switch (centre) {
    case Centre::Default:
        return NSNotificationCenter::defaultCenter();
    case Centre::Distributed:
        return NSDistributedNotificationCenter::defaultCenter();
    case Centre::Workspace:
        return NSWorkspace::sharedWorkspace()->notificationCenter();
    }
    return nullptr;
}

// Common end of the three selectors. For example, a notification named "A" sent with
// "receivedDistributed:" is looked up under "A" in the receiver's distributed table only, so a
// closure for "A" in its default table does not run.
void receive(Centre centre, NSObject& receiver, const NSObjectRef& argument)
{
    auto notification = std::dynamic_pointer_cast<NSNotification>(argument);
    auto* table = receiver.associated<HandlerTable>(keyFor(centre));
    // An argument that is not a notification, or a receiver with no closures for this centre, is
    // ignored without an error.
    if (!notification || !table || table->empty())
        return;
    auto found = table->find(notification->name());
    if (found == table->end() || !found->second)
        return;
    // A copy: the handler may change the table.
    auto handler = found->second;
    handler(notification);
}

void installReceivingSelectors()
{
    // Static, so the address given to addCategory stays valid for later dispatches.
    static const SelectorTable table(nullptr,
        {
            { "received:", [](NSObject& r, const NSObjectRef& a) { receive(Centre::Default, r, a); } },
            { "receivedDistributed:", [](NSObject& r, const NSObjectRef& a) { receive(Centre::Distributed, r, a); } },
            { "receivedWorkspace:", [](NSObject& r, const NSObjectRef& a) { receive(Centre::Workspace, r, a); } },
        });
    // The initialiser of a function-local static runs once, so the category is added a single time
    // however often add is called.
    static const bool installed = (NSObject::addCategory(&table), true);
    (void)installed;
}

void add(Centre centre, const NSObjectRef& object, const NSNotificationName& name, NotificationHandler handler)
{
    if (!object)
        return;
    // Must precede the registration: the object has to answer the selector before a centre can
    // send it.
    installReceivingSelectors();
    // The distributed centre has its own branch because its registration also takes a suspension
    // behaviour; with DeliverImmediately, notifications arrive even while delivery to the
    // application is suspended.
    if (centre == Centre::Distributed)
        NSDistributedNotificationCenter::defaultCenter()->addObserver(
            object, selectorFor(centre), name, nullptr, NSNotificationSuspensionBehavior::DeliverImmediately);
    else
        centreFor(centre)->addObserver(object, selectorFor(centre), name, nullptr);
    auto* table = object->associated<HandlerTable>(keyFor(centre));
    // Starting from the existing table keeps the closures stored under other names; the first add
    // for a centre starts from an empty one.
    HandlerTable updated = table ? *table : HandlerTable {};
    updated[name] = std::move(handler);
    object->setAssociatedValue(keyFor(centre), std::move(updated));
}

void removeOne(Centre centre, const NSObjectRef& object, const NSNotificationName& name)
{
    if (!object)
        return;
    // The null sender matches the registration made in add, which was for any sender.
    if (centre == Centre::Distributed)
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(object.get(), name, nullptr);
    else
        centreFor(centre)->removeObserver(object.get(), name, nullptr);
    // Erases in the stored table itself, so nothing has to be stored back; removing the last name
    // leaves an empty table, not an absent one.
    if (auto* table = object->associated<HandlerTable>(keyFor(centre)))
        table->erase(name);
}

void removeAll(Centre centre, const NSObjectRef& object)
{
    if (!object)
        return;
    // No name is given, so the centre drops the object as an observer altogether, not just for the
    // names in the table.
    if (centre == Centre::Distributed)
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(object.get());
    else
        centreFor(centre)->removeObserver(object.get());
    // Replaced only when present: an object that never added a closure stays without a table, and
    // notificationHandlers goes on answering nullptr for it.
    if (object->associated<HandlerTable>(keyFor(centre)))
        object->setAssociatedValue(keyFor(centre), HandlerTable {});
}

} // namespace

// Finds the centre by comparing the text with each selector, so an unknown selector gives nullptr
// just as a missing table does. The pointer leads to the stored table, not a copy, so it should
// not be kept across later adds or removals.
const HandlerTable* notificationHandlers(const NSObject& object, const std::string& receivingSelector)
{
    for (auto centre : { Centre::Default, Centre::Distributed, Centre::Workspace }) {
        if (receivingSelector == selectorFor(centre))
            return object.associated<HandlerTable>(keyFor(centre));
    }
    return nullptr;
}

void postNotification(
    const NSObjectRef& object, const NSNotificationName& name, const std::optional<Dictionary>& userInfo)
{
    NSNotificationCenter::defaultCenter()->postNotificationName(name, object, userInfo);
}

void addNotification(const NSObjectRef& object, const NSNotificationName& name, NotificationHandler handler)
{
    add(Centre::Default, object, name, std::move(handler));
}

void removeNotification(const NSObjectRef& object, const NSNotificationName& name)
{
    removeOne(Centre::Default, object, name);
}

void removeAllNotifications(const NSObjectRef& object) { removeAll(Centre::Default, object); }

void postDistributedNotification(
    const NSObjectRef&, const NSNotificationName& name, const std::optional<Dictionary>& userInfo)
{
    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(name, userInfo, true);
}

void addDistributedNotification(const NSObjectRef& object, const NSNotificationName& name, NotificationHandler handler)
{
    add(Centre::Distributed, object, name, std::move(handler));
}

void removeDistributedNotification(const NSObjectRef& object, const NSNotificationName& name)
{
    removeOne(Centre::Distributed, object, name);
}

void removeAllDistributedNotifications(const NSObjectRef& object) { removeAll(Centre::Distributed, object); }

void postWorkspaceNotification(
    const NSObjectRef& object, const NSNotificationName& name, const std::optional<Dictionary>& userInfo)
{
    NSWorkspace::sharedWorkspace()->notificationCenter()->postNotificationName(name, object, userInfo);
}

void addWorkspaceNotification(const NSObjectRef& object, const NSNotificationName& name, NotificationHandler handler)
{
    add(Centre::Workspace, object, name, std::move(handler));
}

void removeWorkspaceNotification(const NSObjectRef& object, const NSNotificationName& name)
{
    removeOne(Centre::Workspace, object, name);
}

void removeAllWorkspaceNotifications(const NSObjectRef& object) { removeAll(Centre::Workspace, object); }
