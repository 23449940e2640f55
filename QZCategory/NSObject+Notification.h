#pragma once

#include "NSNotification.h"
#include "NSObject.h"

#include <functional>
#include <optional>

// Notification operations on every object, for three centres: the process's default centre, the
// distributed centre and the shared workspace's centre. Each object keeps, per centre, a table from name
// to closure as an associated value; the centres reach it through the receiving selectors "received:",
// "receivedDistributed:" and "receivedWorkspace:", which every object answers. Observers register for any
// sender. Destroying an object does not unregister it: owners call the remove-all operation first. Main
// thread.

using NotificationHandler = std::function<void(const std::shared_ptr<NSNotification>&)>;

void postNotification(const NSObjectRef& object, const NSNotificationName& name,
    const std::optional<Dictionary>& userInfo = std::nullopt);
void addNotification(const NSObjectRef& object, const NSNotificationName& name, NotificationHandler handler);
void removeNotification(const NSObjectRef& object, const NSNotificationName& name);
void removeAllNotifications(const NSObjectRef& object);

// Posted with no sender object, delivered immediately.
void postDistributedNotification(const NSObjectRef& object, const NSNotificationName& name,
    const std::optional<Dictionary>& userInfo = std::nullopt);
void addDistributedNotification(const NSObjectRef& object, const NSNotificationName& name, NotificationHandler handler);
void removeDistributedNotification(const NSObjectRef& object, const NSNotificationName& name);
void removeAllDistributedNotifications(const NSObjectRef& object);

void postWorkspaceNotification(const NSObjectRef& object, const NSNotificationName& name,
    const std::optional<Dictionary>& userInfo = std::nullopt);
void addWorkspaceNotification(const NSObjectRef& object, const NSNotificationName& name, NotificationHandler handler);
void removeWorkspaceNotification(const NSObjectRef& object, const NSNotificationName& name);
void removeAllWorkspaceNotifications(const NSObjectRef& object);

// The object's handler table for a centre ("received:", "receivedDistributed:" or "receivedWorkspace:");
// nullptr when it has none.
const std::map<NSNotificationName, NotificationHandler>* notificationHandlers(
    const NSObject& object, const std::string& receivingSelector);
