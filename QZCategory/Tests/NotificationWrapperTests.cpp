/*
 * Checks the helpers that attach closures to an object for notifications from the default,
 * distributed and workspace centres. The object keeps a table of closures by name for a receiving
 * selector; the centre calls the selector, which looks the closure up. Table and centre are
 * separate records, so they can disagree, and several cases here turn on that. Default and
 * workspace posts arrive during the call, while distributed ones need the clock to run.
 */
#include "NSDistributedNotificationCenter.h"
#include "NSNotificationCenter.h"
#include "NSObject+Notification.h"
#include "NSWorkspace.h"
#include "SessionTestFixture.h"

#include <gtest/gtest.h>

namespace {

class NotificationWrappers : public SessionTestFixture {
protected:
    // The centres are shared by the tests in the process, so the object is taken out of all three
    // before the session ends.
    void TearDown() override
    {
        removeAllNotifications(m_object);
        removeAllDistributedNotifications(m_object);
        removeAllWorkspaceNotifications(m_object);
        SessionTestFixture::TearDown();
    }
    NSObjectRef m_object = std::make_shared<NSObject>();
};

TEST_F(NotificationWrappers, TwiceAddedKeepsTheSecondClosureRegisteredTwice)
{
    std::vector<std::string> calls;
    addNotification(m_object, "N", [&](auto&) { calls.push_back("first"); });
    // The table holds one closure for the name, so the second replaces the first, but the centre
    // now has two registrations. One post therefore runs "second" twice.
    addNotification(m_object, "N", [&](auto&) { calls.push_back("second"); });
    postNotification(m_object, "N");
    EXPECT_EQ(calls, (std::vector<std::string> { "second", "second" }));
    // One removal ends both registrations: the next post leaves the count at 2.
    removeNotification(m_object, "N");
    postNotification(m_object, "N");
    EXPECT_EQ(calls.size(), 2u);
    // The emptied table stays in place; what must be gone is its entries.
    ASSERT_TRUE(notificationHandlers(*m_object, "received:"));
    EXPECT_TRUE(notificationHandlers(*m_object, "received:")->empty());
}

TEST_F(NotificationWrappers, SenderUserInfoAndUnknownNames)
{
    std::shared_ptr<NSNotification> got;
    addNotification(m_object, "N", [&](auto& notification) { got = notification; });
    postNotification(m_object, "N");
    ASSERT_TRUE(got);
    // The object that posts is also the sender seen by the closure.
    EXPECT_EQ(got->object(), m_object);
    EXPECT_FALSE(got->userInfo().has_value());
    postNotification(m_object, "N", Dictionary { { "k", Value(1) } });
    EXPECT_EQ(got->userInfo()->at("k").toInt64(), 1);

    // A name registered with the centre by other means has no closure: ignored.
    got.reset();
    NSNotificationCenter::defaultCenter()->addObserver(m_object, "received:", "Other", nullptr);
    NSNotificationCenter::defaultCenter()->postNotificationName("Other");
    EXPECT_FALSE(got);
}

TEST_F(NotificationWrappers, RemoveAllTakesOtherRegistrationsAndLeavesOtherCentres)
{
    int defaultCalls = 0, distributedCalls = 0, workspaceCalls = 0;
    auto other = std::make_shared<NSObject>();
    EXPECT_EQ(notificationHandlers(*m_object, "receivedDistributed:"), nullptr);
    // Removing from an object that has no table must not create one.
    removeDistributedNotification(m_object, "never");
    EXPECT_EQ(notificationHandlers(*m_object, "receivedDistributed:"), nullptr) << "an absent table stays absent";

    addNotification(m_object, "D", [&](auto&) { ++defaultCalls; });
    addDistributedNotification(m_object, "X", [&](auto&) { ++distributedCalls; });
    addWorkspaceNotification(m_object, "W", [&](auto&) { ++workspaceCalls; });
    // Registered directly with the centre, so it has no closure; the removal of all distributed
    // registrations below takes place with this one present.
    NSDistributedNotificationCenter::defaultCenter()->addObserver(m_object, "receivedDistributed:", "X2");

    // Posted by a different object: the closures are registered for the name, whoever sends it.
    postDistributedNotification(other, "X");
    // Distributed posts go through the session, so the closure runs while the clock is run.
    clock().runUntilIdle();
    EXPECT_EQ(distributedCalls, 1);
    removeAllDistributedNotifications(m_object);
    EXPECT_TRUE(notificationHandlers(*m_object, "receivedDistributed:")->empty());
    postDistributedNotification(other, "X");
    clock().runUntilIdle();
    EXPECT_EQ(distributedCalls, 1);

    // The distributed removal left the other two centres alone, and both deliver without running
    // the clock.
    postNotification(other, "D");
    postWorkspaceNotification(other, "W");
    EXPECT_EQ(defaultCalls, 1);
    EXPECT_EQ(workspaceCalls, 1);
    EXPECT_FALSE(NSWorkspace::sharedWorkspace()->notificationCenter() == NSNotificationCenter::defaultCenter());
}

} // namespace
