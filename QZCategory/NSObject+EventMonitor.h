#pragma once

#include "NSEvent.h"
#include "NSObject.h"

#include <memory>
#include <vector>

// Event monitors kept by an object: the handles of the monitors it installs are listed with the object (an
// associated value, absent until the first add) so that one call removes them all. Destroying the object
// removes no monitor: an owner calls removeAllMonitors before it goes. Main thread.
using EventMonitorList = std::vector<NSObjectRef>;

// A global monitor (events of other applications); a handle that is not none is listed.
NSObjectRef addGlobalEventMonitor(NSObject&, NSEventMask, NSEvent::GlobalHandler);
// A local monitor (this application's events) passing on what the closure returns (none swallows the event).
NSObjectRef addLocalEventMonitor(NSObject&, NSEventMask, NSEvent::LocalHandler);
// Both: a global monitor that ignores the closure's result, then a local one that returns it.
void addEventMonitor(NSObject&, NSEventMask, NSEvent::LocalHandler);
void addMonitor(NSObject&, const NSObjectRef& monitor);
void addMonitors(NSObject&, const std::vector<NSObjectRef>& monitors);
// Removes the monitor from the platform and every occurrence of it from the list.
void removeMonitor(NSObject&, const NSObjectRef& monitor);
// Removes every listed monitor from the platform, in order; a list becomes empty, an absent one stays absent.
void removeAllMonitors(NSObject&);
// The list, or none while absent.
const EventMonitorList* eventMonitors(const NSObject&);
