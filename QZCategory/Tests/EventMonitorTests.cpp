/*
 * Checks how key event monitors are attached to an owner object, listed there and removed.
 * Handlers count their calls while the tests feed events in by two paths: runLocalMonitors stands
 * for the application's own events and returns what is left of them, and deliverGlobalEvent stands
 * for events of other applications. The handlers capture local counters by reference, so the tests
 * remove their monitors before those counters go out of scope.
 */
#include "InterfaceTestSupport.h"
#include "NSObject+EventMonitor.h"

#include <gtest/gtest.h>

namespace {

class EventMonitors : public InterfaceTest {
protected:
    static NSEventRef keyEvent()
    {
        return NSEvent::event({ .type = NSEventType::keyDown, .keyCode = 0, .characters = "a" });
    }
};

TEST_F(EventMonitors, LocalSwallowsAndCombinedSeesOtherApplications)
{
    auto owner = makeObject<NSObject>();
    int local = 0, combined = 0;
    // Returning null swallows the event, which is why runLocalMonitors gives null below.
    addLocalEventMonitor(*owner, NSEventMaskKeyDown, [&](const NSEventRef&) -> NSEventRef {
        ++local;
        return nullptr;
    });
    EXPECT_EQ(NSEvent::runLocalMonitors(keyEvent()), nullptr);
    EXPECT_EQ(local, 1);

    addEventMonitor(*owner, NSEventMaskKeyDown, [&](const NSEventRef& event) -> NSEventRef {
        ++combined;
        return event;
    });
    // The combined call adds two handles, one local and one global, to the one already listed.
    ASSERT_EQ(eventMonitors(*owner)->size(), 3u);
    NSEvent::deliverGlobalEvent(keyEvent());
    EXPECT_EQ(combined, 1);
    EXPECT_EQ(local, 1) << "a local monitor never sees other applications' events";

    // Removal empties the list but keeps it, and also unhooks the handlers. The next global event
    // is not counted, and a local event comes back instead of being swallowed.
    removeAllMonitors(*owner);
    EXPECT_TRUE(eventMonitors(*owner)->empty());
    NSEvent::deliverGlobalEvent(keyEvent());
    EXPECT_NE(NSEvent::runLocalMonitors(keyEvent()), nullptr);
    EXPECT_EQ(local + combined, 2);

    // A new list starts after removing all.
    int global = 0;
    auto handle = addGlobalEventMonitor(*owner, NSEventMaskKeyDown, [&](const NSEventRef&) { ++global; });
    EXPECT_EQ(*eventMonitors(*owner), (EventMonitorList { handle }));
    NSEvent::deliverGlobalEvent(keyEvent());
    EXPECT_EQ(global, 1);
    removeAllMonitors(*owner);
}

TEST_F(EventMonitors, ListsAndRemovals)
{
    auto owner = makeObject<NSObject>();
    // None of these three calls may create a list on a fresh owner. A null list therefore differs
    // from the empty one left after removals.
    removeAllMonitors(*owner);
    addMonitors(*owner, {});
    addMonitor(*owner, nullptr);
    EXPECT_EQ(eventMonitors(*owner), nullptr) << "nothing added, no list";

    int calls = 0;
    auto handle = NSEvent::addGlobalMonitorForEventsMatchingMask(NSEventMaskKeyDown, [&](auto&) { ++calls; });
    // Adding 10 tells the two handlers apart: if this one were still registered after its removal,
    // the count below would be 11 and not 1.
    auto stranger = NSEvent::addGlobalMonitorForEventsMatchingMask(NSEventMaskKeyDown, [&](auto&) { calls += 10; });
    // Duplicates are kept in the list, but the handler is registered once, so one event still adds
    // only 1.
    addMonitors(*owner, { handle, handle });
    EXPECT_EQ(eventMonitors(*owner)->size(), 2u);

    // A handle not in the list is still removed from the platform; the list stays.
    removeMonitor(*owner, stranger);
    EXPECT_EQ(eventMonitors(*owner)->size(), 2u);
    NSEvent::deliverGlobalEvent(keyEvent());
    EXPECT_EQ(calls, 1);

    removeMonitor(*owner, handle);
    EXPECT_TRUE(eventMonitors(*owner)->empty()) << "every occurrence goes";
    NSEvent::deliverGlobalEvent(keyEvent());
    EXPECT_EQ(calls, 1);
}

}
