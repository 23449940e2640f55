/*
 * Runs the notification centre first within one process and then between two processes joined
 * through a session daemon. In-process tests register observers, post, and call deliver() to run
 * the test clock until idle, because a post by itself does not call the handlers. The handlers
 * write into locals captured by reference, so what a test checks is what they left there. The
 * two-process tests are a pair: the requester starts this same executable as the responder, waits
 * for its ready notification, and then asks its question.
 */
#include "NSTask.h"
#include "PlatformTestFixture.h"
#include "QZCFNotificationCenter.h"
#include "Selector.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "SessionTestFixture.h"
#include "TemporaryDirectory.h"
#include "TestProcess.h"

#include "NSNotification.h"
#include <chrono>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using UserInfo = QZCFNotificationCenter::UserInfo;

// Observer for registrations made by selector name instead of by callable. It stores the user info
// of the calls it gets, so a test can check both their number and their content.
class SelectorObserver : public NSObject {
public:
    const SelectorTable* selectorTable() const override
    {
        // Built on the first call and shared by all instances. NSObject's table is passed in as
        // the base, and "received:" is added on top of it.
        static const SelectorTable table(
            NSObject::selectorTable(), { SelectorTable::action("received:", &SelectorObserver::received) });
        return &table;
    }
    void received(const NSObjectRef& argument)
    {
        // An argument that is not a notification casts to null and is recorded as nullopt. The
        // call still counts, but it looks the same as a notification without user info.
        auto notification = std::dynamic_pointer_cast<NSNotification>(argument);
        calls.push_back(notification ? notification->userInfo() : std::nullopt);
    }
    std::vector<UserInfo> calls;
};

class QZCFNotifications : public SessionTestFixture {
protected:
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        // Clears a centre left by an earlier test, so the first center() call works with one that
        // has no old registrations.
        QZCFNotificationCenter::setShared(nullptr);
    }
    void TearDown() override
    {
        // The centre goes before the session is torn down, the reverse of SetUp, because an ending
        // centre still has registrations to remove.
        QZCFNotificationCenter::setShared(nullptr);
        SessionTestFixture::TearDown();
    }
    // Looks the shared centre up on every call, so a test that installs another one with setShared
    // reaches the new one from then on. Do not keep the returned reference across such a swap.
    QZCFNotificationCenter& center() { return *QZCFNotificationCenter::shared(); }
    void deliver() { clock().runUntilIdle(); }

    NSObjectRef m_first = std::make_shared<NSObject>();
    NSObjectRef m_second = std::make_shared<NSObject>();
};

TEST_F(QZCFNotifications, EachObserverOnceInOrderAfterThePost)
{
    std::vector<std::string> calls;
    // The handler dereferences the user info, so this test has to post a dictionary. One entry
    // gives the size in "first 1".
    center().addObserver(
        m_first, "N", [&](const UserInfo& info) { calls.push_back("first " + std::to_string(info->size())); });
    center().addObserver(m_second, "N", [&](const UserInfo&) { calls.push_back("second"); });
    center().postCFNotification("N", Dictionary { { "k", Value("v") } });
    // Nothing may have run yet: delivery waits for the clock, not for the return of the post.
    EXPECT_TRUE(calls.empty());
    deliver();
    // Registered with the system centre once: each record runs once.
    EXPECT_EQ(calls, (std::vector<std::string> { "first 1", "second" }));
}

TEST_F(QZCFNotifications, RemovingOneKeepsTheNameRemovingTheLastUnregisters)
{
    int first = 0, second = 0;
    center().addObserver(m_first, "N", [&](const UserInfo&) { ++first; });
    center().addObserver(m_second, "N", [&](const UserInfo&) { ++second; });
    // Takes away one of two records under "N". The name must stay registered for m_second, which
    // the count of 1 below proves.
    center().removeObserver(m_first, std::string("N"));
    center().postCFNotification("N");
    deliver();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    center().removeObserver(m_second, std::string("N"));
    center().postCFNotification("N");
    deliver();
    EXPECT_EQ(second, 1);

    // Registering again after the unregistration delivers once, not twice.
    center().addObserver(m_first, "N", [&](const UserInfo&) { ++first; });
    // first was still 0 because its earlier record was removed before any delivery, so 1 here
    // means exactly one registration is live.
    center().postCFNotification("N");
    deliver();
    EXPECT_EQ(first, 1);
}

TEST_F(QZCFNotifications, SameObserverTwiceKeepsOneRecordOfTheLaterKind)
{
    std::vector<std::string> calls;
    auto observer = std::make_shared<SelectorObserver>();
    center().addObserver(observer, "N", [&](const UserInfo&) { calls.push_back("first"); });
    // Same observer and same name as the line before: this handler replaces the earlier one, so
    // only "second" is recorded.
    center().addObserver(observer, "N", [&](const UserInfo&) { calls.push_back("second"); });
    center().postCFNotification("N");
    deliver();
    EXPECT_EQ(calls, (std::vector<std::string> { "second" }));

    // A string in place of a callable registers by selector. It replaces the callable record too,
    // which is why calls stays at one entry while the observer receives both posts.
    center().addObserver(observer, "N", std::string("received:"));
    center().postCFNotification("N", Dictionary { { "k", Value(1) } });
    center().postCFNotification("N");
    deliver();
    EXPECT_EQ(calls.size(), 1u);
    ASSERT_EQ(observer->calls.size(), 2u);
    EXPECT_EQ(observer->calls[0]->at("k").toInt64(), 1);
    EXPECT_FALSE(observer->calls[1].has_value());
}

TEST_F(QZCFNotifications, ResponderRepliesToTheRequester)
{
    std::vector<UserInfo> replies;
    // Keeps a copy of the reply function beyond the responder's call, to try it once that call has
    // returned.
    QZCFNotificationCenter::Reply late;
    center().addObserver(m_first, "Ask", [&](const UserInfo& info, const QZCFNotificationCenter::Reply& reply) {
        reply(Dictionary { { "answer", Value(info->at("question").toString().value_or("") + "!") } });
        // A responder may reply more than once, and a reply may carry no user info. The
        // requester's handler runs for both, giving "why!" and then nullopt.
        reply(std::nullopt);
        late = reply;
    });
    // m_second is the requester here: the handler passed with the post receives the replies and
    // needs no addObserver call.
    center().postCFNotification("Ask", Dictionary { { "question", Value("why") } }, m_second,
        [&](const UserInfo& info) { replies.push_back(info); });
    deliver();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]->at("answer").toString(), "why!");
    EXPECT_FALSE(replies[1].has_value());

    // Outside the responder's call the reply function sends nothing.
    late(Dictionary {});
    deliver();
    EXPECT_EQ(replies.size(), 2u);

    // A later request by the same observer replaces the reply handler.
    int replaced = 0;
    center().postCFNotification(
        "Ask", Dictionary { { "question", Value("how") } }, m_second, [&](const UserInfo&) { ++replaced; });
    deliver();
    EXPECT_EQ(replies.size(), 2u);
    // The responder still replies twice per request, so the new handler counts 2 while the old
    // one's list stays at 2 entries.
    EXPECT_EQ(replaced, 2);
}

TEST_F(QZCFNotifications, SandboxedProcessSendsNoUserInfo)
{
    ScopedEnvironment sandbox("APP_SANDBOX_CONTAINER_ID", "");
    // Replaces the centre once the variable is set, so the one under test is constructed in the
    // sandboxed environment.
    QZCFNotificationCenter::setShared(std::make_shared<QZCFNotificationCenter>());
    std::vector<UserInfo> requests, replies;
    center().addObserver(m_first, "Ask", [&](const UserInfo& info, const QZCFNotificationCenter::Reply& reply) {
        requests.push_back(info);
        reply(Dictionary { { "answer", Value(1) } });
    });
    center().postCFNotification("Ask", Dictionary { { "question", Value(1) } }, m_second,
        [&](const UserInfo& info) { replies.push_back(info); });
    deliver();
    // The request and its reply both arrive, but the dictionaries are dropped in both directions.
    // A responder must therefore cope with nullopt, and this one stores info without reading it.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].has_value());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].has_value());
}

TEST_F(QZCFNotifications, RemovalWithoutNameAndRemoveAll)
{
    int first = 0, second = 0;
    for (auto name : { "A", "B" }) {
        center().addObserver(m_first, name, [&](const UserInfo&) { ++first; });
        center().addObserver(m_second, name, [&](const UserInfo&) { ++second; });
    }
    // With nullopt for the name, the observer loses its records under "A" and "B" alike. m_second
    // keeps both, so one post of each name brings second to 2.
    center().removeObserver(m_first, std::nullopt);
    center().postCFNotification("A");
    center().postCFNotification("B");
    deliver();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);

    center().removeAllObservers();
    center().postCFNotification("A");
    center().postCFNotification("B");
    deliver();
    EXPECT_EQ(second, 2);
}

TEST_F(QZCFNotifications, EmptyNameAndEndedCentre)
{
    int calls = 0;
    center().addObserver(m_first, "", [&](const UserInfo&) { ++calls; });
    center().postCFNotification("");
    deliver();
    EXPECT_EQ(calls, 0);

    // A replaced shared centre removes its registrations as it ends.
    center().addObserver(m_first, "N", [&](const UserInfo&) { ++calls; });
    QZCFNotificationCenter::setShared(std::make_shared<QZCFNotificationCenter>());
    // Posted through the new centre, which has no observers. A count of 0 shows that the old
    // centre's handler cannot be reached through a leftover registration.
    center().postCFNotification("N");
    deliver();
    EXPECT_EQ(calls, 0);
}

// Two real processes over the session daemon: this test runs the executable again as the responder. The
// wait bound is generous: a sanitizer build under load starts slowly.
constexpr const char* kResponderVariable = "QZCF_RESPONDER_PROCESS";

// Drops the shared centre and the session however a test ends, so no handler outlives what it captured.
class QZCFNotificationProcesses : public PlatformTestFixture {
protected:
    void TearDown() override
    {
        QZCFNotificationCenter::setShared(nullptr);
        Session::setCurrent(nullptr);
        PlatformTestFixture::TearDown();
    }
};

TEST_F(QZCFNotificationProcesses, Responder)
{
    // In an ordinary run the variable is unset and the test skips; otherwise it would try to join
    // a daemon that nobody started for it.
    if (!std::getenv(kResponderVariable))
        GTEST_SKIP() << "runs only as the responder process";
    ASSERT_TRUE(TestProcess::joinDaemon());
    auto center = QZCFNotificationCenter::shared();
    auto observer = std::make_shared<NSObject>();
    bool answered = false;
    center->addObserver(observer, "QZPing", [&](const UserInfo& info, const QZCFNotificationCenter::Reply& reply) {
        // The process id lets the requester prove that the answer was made elsewhere. A request
        // without user info is echoed as an empty Value instead of being dereferenced.
        reply(Dictionary { { "echo", info ? info->at("value") : Value() }, { "pid", Value(std::int64_t(getpid())) } });
        answered = true;
    });
    // Tell the requester until it asks.
    auto next = std::chrono::steady_clock::now();
    EXPECT_TRUE(clock().runUntil([&] {
        // Posts at once and then about every 50 ms. The deadline moves by fixed steps, so a late
        // pass catches up: at 120 ms the deadlines 0, 50 and 100 are due, giving three posts on
        // successive passes before it waits for 150.
        if (std::chrono::steady_clock::now() >= next) {
            center->postCFNotification("QZPingReady");
            next += std::chrono::milliseconds(50);
        }
        return answered;
    }));
    QZCFNotificationCenter::setShared(nullptr);
    Session::setCurrent(nullptr);
}

TEST_F(QZCFNotificationProcesses, ReplyComesBackFromAnotherProcess)
{
    // The child process must not start a further responder, so this test steps aside when the
    // variable is set.
    if (std::getenv(kResponderVariable))
        GTEST_SKIP();
    // Declared before the daemon so that it is destroyed after it: the daemon is gone before its
    // home is.
    ScopedPlatformHome home;
    SessionDaemon daemon;
    ASSERT_TRUE(daemon.isRunning());
    ASSERT_TRUE(TestProcess::joinDaemon());
    auto center = QZCFNotificationCenter::shared();
    auto requester = std::make_shared<NSObject>();
    bool ready = false;
    // Registered before the responder starts, so its first ready post already finds an observer.
    center->addObserver(requester, "QZPingReady", [&](const UserInfo&) { ready = true; });

    NSTask responder;
    ASSERT_TRUE(TestProcess::startSelf(responder, kResponderVariable, "QZCFNotificationProcesses.Responder"));
    // The responder adds its "QZPing" observer before it posts ready. Asking earlier could send
    // the question while nobody listens, and it is posted only once.
    EXPECT_TRUE(clock().runUntil([&] { return ready; }));

    std::vector<UserInfo> replies;
    center->postCFNotification("QZPing", Dictionary { { "value", Value("hello") } }, requester,
        [&](const UserInfo& info) { replies.push_back(info); });
    EXPECT_TRUE(clock().runUntil([&] { return !replies.empty(); }));
    // The exit status can be read only after the process has ended. It also carries the child's
    // own failed expectations, which make its test run return non-zero.
    responder.waitUntilExit();
    EXPECT_EQ(responder.terminationStatus(), 0);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(replies[0]);
    EXPECT_EQ(replies[0]->at("echo").toString(), "hello");
    EXPECT_NE(replies[0]->at("pid").toInt64(), std::int64_t(getpid()));

    QZCFNotificationCenter::setShared(nullptr);
    Session::setCurrent(nullptr);
}

}
