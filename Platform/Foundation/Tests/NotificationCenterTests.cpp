/*
 * Exercises NSNotificationCenter with block observers, target observers called by selector,
 * delivery through a queue, and removal from inside a callback. Observers append to vectors or
 * bump counters, and the assertions read these after each post. With no queue given, an observer
 * has run by the time postNotificationName returns; with a queue, the test must run the fixture's
 * clock before anything arrives. The fixture holds the center, so it outlives the tokens and
 * listeners local to a test.
 */
#include "DispatchQueue.h"
#include "NSNotificationCenter.h"
#include "PlatformTestFixture.h"
#include "Selector.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class Listener : public NSObject {
public:
    // The static table is built on first use and shared by all Listener objects. It chains to
    // NSObject's table, and its "received:" key is the string the tests pass to addObserver.
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(
            NSObject::selectorTable(), { SelectorTable::action("received:", &Listener::received) });
        return &table;
    }
    void received(const NSObjectRef& argument)
    {
        // The argument arrives as a base reference, so anything that is not an NSNotification is
        // dropped without a record.
        if (auto notification = std::dynamic_pointer_cast<NSNotification>(argument))
            m_names.push_back(notification->name());
    }
    std::vector<std::string> m_names;
};

class NotificationCenterTest : public PlatformTestFixture {
protected:
    std::shared_ptr<NSNotificationCenter> m_center { std::make_shared<NSNotificationCenter>() };
};

TEST_F(NotificationCenterTest, BlockObserversMatchNameAndObjectAndLastAsLongAsTheirToken)
{
    auto sender = makeObject<NSObject>();
    auto other = makeObject<NSObject>();
    std::vector<std::string> named, fromSender, everything;
    auto byName
        = m_center->addObserverForName("A", nullptr, nullptr, [&](auto& note) { named.push_back(note->name()); });
    // No name means any name, so only the sender filters here: "A" from sender matches, "B" from
    // other does not.
    auto bySender = m_center->addObserverForName(
        std::nullopt, sender, nullptr, [&](auto& note) { fromSender.push_back(note->name()); });
    auto all = m_center->addObserverForName(std::nullopt, nullptr, nullptr, [&](auto& note) {
        everything.push_back(note->name());
        EXPECT_EQ(note->userInfo(), std::nullopt);
    });

    m_center->postNotificationName("A", sender);
    m_center->postNotificationName("B", other);
    EXPECT_THAT(named, ElementsAre("A"));
    EXPECT_THAT(fromSender, ElementsAre("A"));
    EXPECT_THAT(everything, ElementsAre("A", "B"));

    byName.reset(); // dropping the token ends the registration
    // This token is still held, so here the explicit call ends the registration, not the token's
    // destruction.
    m_center->removeObserver(all.get());
    m_center->postNotificationName("A", sender);
    EXPECT_THAT(named, ElementsAre("A"));
    EXPECT_THAT(everything, ElementsAre("A", "B"));
    EXPECT_THAT(fromSender, ElementsAre("A", "A"));
}

TEST_F(NotificationCenterTest, TargetObserversAreHeldWeaklyAndSkippedOnceGone)
{
    auto staying = makeObject<Listener>();
    auto leaving = makeObject<Listener>();
    std::weak_ptr<Listener> weakLeaving = leaving;
    m_center->addObserver(leaving, "received:", "Ping", nullptr);
    m_center->addObserver(staying, "received:", "Ping", nullptr);
    m_center->addObserver(staying, "received:", "Other", nullptr);
    // This drops the last strong reference outside the center, so the expiry check below shows
    // that registering took no ownership.
    leaving.reset();
    EXPECT_TRUE(weakLeaving.expired());

    m_center->postNotificationName("Ping");
    m_center->postNotificationName("Other");
    EXPECT_THAT(staying->m_names, ElementsAre("Ping", "Other"));

    // Removal is by name: the "Ping" registration of the same observer survives, so only the
    // second "Ping" is added to the list.
    m_center->removeObserver(staying.get(), "Other", nullptr);
    m_center->postNotificationName("Other");
    m_center->postNotificationName("Ping");
    EXPECT_THAT(staying->m_names, ElementsAre("Ping", "Other", "Ping"));
}

TEST_F(NotificationCenterTest, ObserverWithAQueueIsCalledLaterOnThatQueue)
{
    int calls = 0;
    Dictionary info { { "key", Value(1) } };
    auto token = m_center->addObserverForName("Q", nullptr, DispatchQueue::main(), [&](auto& note) {
        ++calls;
        EXPECT_EQ(note->userInfo(), info);
    });
    m_center->postNotificationName("Q", nullptr, info);
    EXPECT_EQ(calls, 0);
    clock().runUntilIdle();
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, AnObserverMayRemoveItselfWhileBeingNotified)
{
    int calls = 0;
    NSObjectRef token;
    // The token is captured by reference because it is assigned only after addObserverForName
    // returns. Resetting it inside the block ends the registration during delivery, so the second
    // post finds no observer.
    token = m_center->addObserverForName("X", nullptr, nullptr, [&](auto&) {
        ++calls;
        token.reset();
    });
    m_center->postNotificationName("X");
    m_center->postNotificationName("X");
    EXPECT_EQ(calls, 1);
}

} // namespace
