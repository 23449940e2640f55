/*
 * Installs global and local event monitors through NSEvent and records their handles in a list
 * associated with the object. The list is handled as a value: adding or removing copies it,
 * changes the copy and stores that back under one key. The installing functions all end in
 * addMonitors, and none handles are filtered out on the way, so a monitor the platform did not
 * supply leaves no entry.
 */
#include "NSObject+EventMonitor.h"

#include <algorithm>

namespace {

const char kMonitorListKey = 0;

}

const EventMonitorList* eventMonitors(const NSObject& object)
{
    return object.associated<EventMonitorList>(&kMonitorListKey);
}

void addMonitors(NSObject& object, const std::vector<NSObjectRef>& monitors)
{
    if (monitors.empty())
        return;
    // An empty list is stored on the first add, so that the dereference below has something to
    // point at.
    if (!eventMonitors(object))
        object.setAssociatedValue(&kMonitorListKey, EventMonitorList {});
    auto list = *eventMonitors(object);
    list.insert(list.end(), monitors.begin(), monitors.end());
    object.setAssociatedValue(&kMonitorListKey, std::move(list));
}

void addMonitor(NSObject& object, const NSObjectRef& monitor)
{
    if (monitor)
        addMonitors(object, { monitor });
}

NSObjectRef addGlobalEventMonitor(NSObject& object, NSEventMask mask, NSEvent::GlobalHandler handler)
{
    auto monitor = NSEvent::addGlobalMonitorForEventsMatchingMask(mask, std::move(handler));
    addMonitor(object, monitor);
    return monitor;
}

NSObjectRef addLocalEventMonitor(NSObject& object, NSEventMask mask, NSEvent::LocalHandler handler)
{
    auto monitor = NSEvent::addLocalMonitorForEventsMatchingMask(mask, std::move(handler));
    addMonitor(object, monitor);
    return monitor;
}

void addEventMonitor(NSObject& object, NSEventMask mask, NSEvent::LocalHandler handler)
{
    if (!handler)
        return;
    std::vector<NSObjectRef> monitors;
    auto global
        = NSEvent::addGlobalMonitorForEventsMatchingMask(mask, [handler](const NSEventRef& event) { handler(event); });
    if (global)
        monitors.push_back(global);
    if (auto local = NSEvent::addLocalMonitorForEventsMatchingMask(mask, handler))
        monitors.push_back(local);
    addMonitors(object, monitors);
}

void removeMonitor(NSObject& object, const NSObjectRef& monitor)
{
    // Comes before the list is looked at, so a monitor that was never listed here is still removed
    // from the platform.
    NSEvent::removeMonitor(monitor);
    auto* list = eventMonitors(object);
    if (!list) {
        object.setAssociatedValue(&kMonitorListKey, {});
        return;
    }
    auto kept = *list;
    std::erase(kept, monitor);
    object.setAssociatedValue(&kMonitorListKey, std::move(kept));
}

void removeAllMonitors(NSObject& object)
{
    auto* list = eventMonitors(object);
    if (!list)
        return;
    // The loop walks a copy, so it does not depend on the stored list staying unchanged while
    // monitors are being removed.
    auto monitors = *list;
    for (auto& monitor : monitors)
        NSEvent::removeMonitor(monitor);
    object.setAssociatedValue(&kMonitorListKey, EventMonitorList {});
}
