// What only the in-process form can show deterministically: launches, the clock, processes that die
// without leaving.
#include "SessionTestSupport.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so processes, recorded launches and the clock
// never carry over from one test to another.
class InProcessSessionTest : public testing::Test {
protected:
    InProcessBackend m_backend;
};

// Follows one launch from the first URL to the running application. Between openURL and
// registerRunning the launch is only pending, and URLs for it are collected; afterwards they go to
// the running instance as events.
TEST_F(InProcessSessionTest, URLForAnApplicationNotRunningLaunchesItAndReachesItFirst)
{
    auto bundle = writeBundle(m_backend.home(), { "Tool", "com.example.tool", { "tool" }, "Tool" });
    auto opener = m_backend.session().connect();
    // The launch carries what the application needs of the opener's environment, and nothing else.
    ScopedEnvironment platform("PLATFORM_TEST_MARKER", "carried");
    ScopedEnvironment locale("LC_TIME", "de_DE.UTF-8");
    ScopedEnvironment secret("SESSION_TEST_SECRET", "kept");
    ScopedEnvironment token("GITHUB_TOKEN", "kept");

    auto first = opener->openURL("tool://one");
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(*first.value.find("launched"), Value(true));
    auto second = opener->openURL("tool://two");
    EXPECT_EQ(*second.value.find("pid"), *first.value.find("pid")) << "a launch under way takes the next URL";

    // Held by reference so that the size check near the end also sees a launch made after this
    // point.
    auto& launches = m_backend.session().launchRequests();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].executablePath, bundle + "/Contents/MacOS/Tool");
    EXPECT_EQ(launches[0].urls, std::vector<std::string> { "tool://one" });
    EXPECT_EQ(launches[0].environment.at("PLATFORM_TEST_MARKER"), "carried");
    EXPECT_EQ(launches[0].environment.at("LC_TIME"), "de_DE.UTF-8");
    EXPECT_EQ(launches[0].environment.at("HOME"), m_backend.home().home());
    EXPECT_EQ(launches[0].environment.count("SESSION_TEST_SECRET"), 0u);
    EXPECT_EQ(launches[0].environment.count("GITHUB_TOKEN"), 0u);

    // The launched process registers and gets both URLs, in order, before anything else.
    pid_t launched = static_cast<pid_t>(*first.value.find("pid")->toInt64());
    // Connecting under the pid that the launch returned is what ties this connection to the
    // pending launch and its two URLs.
    auto application = m_backend.session().connect(launched);
    EventLog log;
    // The handler has to be in place before registerRunning, since the collected URLs arrive as
    // events during that request.
    application->setEventHandler(log.handler());
    ASSERT_TRUE(application->request("registerRunning", { { "bundleIdentifier", Value("com.example.tool") } }).ok());
    auto urls = log.entries("openURL");
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].payload.at("url"), Value("tool://one"));
    EXPECT_EQ(urls[1].payload.at("url"), Value("tool://two"));

    // With the application registered, "launched" turns false and the URL becomes the third event,
    // while the number of launches stays at one.
    EXPECT_EQ(*opener->openURL("tool://three").value.find("launched"), Value(false));
    EXPECT_EQ(log.entries("openURL").size(), 3u);
    EXPECT_EQ(launches.size(), 1u);
    auto byName = opener->launchApplication({ { "name", Value("Tool") } });
    EXPECT_EQ(*byName.value.find("pid"), Value(std::int64_t(launched)));
}

// Tells two failures apart: a bundle that is found by its scheme but names no executable, and an
// identifier that no bundle has. Neither may leave a launch request behind.
TEST_F(InProcessSessionTest, LaunchFailsCleanlyWithoutAnExecutable)
{
    writeBundle(m_backend.home(), { "Plain", "com.example.plain", { "plain" }, "" });
    auto opener = m_backend.session().connect();
    EXPECT_EQ(opener->openURL("plain://x").error, "launchFailed");
    EXPECT_EQ(
        opener->launchApplication({ { "bundleIdentifier", Value("com.example.none") } }).error, "noSuchApplication");
    EXPECT_TRUE(m_backend.session().launchRequests().empty());
}

// The process ends while its connection object still exists, so the registration has to go because
// the process is dead and not because the connection was closed.
TEST_F(InProcessSessionTest, ARunningApplicationWhoseProcessIsGoneIsDropped)
{
    writeBundle(m_backend.home(), { "Tool", "com.example.tool", { "tool" }, "Tool" });
    // Explicit pids let the test end one process while the other stays alive to ask about it.
    auto application = m_backend.session().connect(4242);
    auto other = m_backend.session().connect(5151);
    application->request("registerRunning", { { "bundleIdentifier", Value("com.example.tool") } });
    application->request(
        "windowCreate", { { "bounds", Value(Dictionary { { "Width", Value(10) }, { "Height", Value(10) } }) } });

    m_backend.session().endProcess(4242);
    EXPECT_EQ(other->request("activate", { { "pid", Value(4242) } }).error, "noSuchProcess");
    EXPECT_TRUE(other->request("runningApplications").value.array()->empty());
    // Had the dead instance stayed registered, this URL would be routed to it and "launched" would
    // be false.
    auto relaunch = other->openURL("tool://again");
    ASSERT_TRUE(relaunch.ok());
    EXPECT_EQ(*relaunch.value.find("launched"), Value(true)) << "the URL launches a fresh copy";
}

// Two processes compete for one bundle identifier: the one being launched for the URL and pid
// 4242, which registers first. The first to register wins, takes over the waiting URL, and the
// launched one is turned away.
TEST_F(InProcessSessionTest, AnInstanceThatComesBackAfterASessionRestartKeepsItsPlaceOverALaunchUnderWay)
{
    writeBundle(m_backend.home(), { "Tool", "com.example.tool", { "tool" }, "Tool" });
    auto opener = m_backend.session().connect();
    // The session started afresh under a running instance; a URL arrives before the instance is back.
    auto launch = opener->openURL("tool://clicked");
    ASSERT_EQ(*launch.value.find("launched"), Value(true));
    pid_t launched = static_cast<pid_t>(*launch.value.find("pid")->toInt64());

    auto running = m_backend.session().connect(4242);
    // With takesLaunchURLs the waiting URLs come back in the reply under "urls", whereas the
    // launch test above, which leaves it out, receives them as openURL events.
    auto back = running->request(
        "registerRunning", { { "bundleIdentifier", Value("com.example.tool") }, { "takesLaunchURLs", Value(true) } });
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(*back.value.find("pid"), Value(std::int64_t(4242)));
    EXPECT_EQ(*back.value.find("urls"), Value(Array { Value("tool://clicked") })) << "the instance gets the URL";

    auto late = m_backend.session().connect(launched);
    EXPECT_EQ(late->request("registerRunning", { { "bundleIdentifier", Value("com.example.tool") } }).error,
        "alreadyRunning");
    // A single entry shows that the refused registration left nothing in the list beside pid 4242.
    auto list = opener->request("runningApplications").value;
    ASSERT_EQ(list.array()->size(), 1u);
    EXPECT_EQ(*list.array()->front().find("pid"), Value(std::int64_t(4242)));
    EXPECT_EQ(*opener->openURL("tool://next").value.find("pid"), Value(std::int64_t(4242)));
}

// Events pass through the tap one at a time: the first is held for an answer and the second queues
// behind it. When the time runs out the tap is disabled and both go on to the application.
TEST_F(InProcessSessionTest, ATapThatDoesNotAnswerInTimeIsDisabled)
{
    auto application = m_backend.session().connect();
    auto tapper = m_backend.session().connect();
    EventLog applicationLog, tapLog;
    application->setEventHandler(applicationLog.handler());
    tapper->setEventHandler(tapLog.handler());
    application->request("registerRunning", { { "bundleIdentifier", Value("com.example.app") } });
    // Makes the application frontmost, so that the posted key events are delivered to it once they
    // are past the tap.
    application->request("activate");
    // The mask has one bit for each event type: bit 10 is set, which matches the key event of type
    // 10 below.
    auto tap = tapper->request("tapCreate", { { "mask", Value(std::uint64_t(1) << 10) } }).value;
    Dictionary key { { "type", Value(10) }, { "keyCode", Value(3) } };

    application->request("postEvent", { { "event", Value(key) } });
    application->request("postEvent", { { "event", Value(key) } });
    m_backend.advance(SessionState::kTapTimeout / 2);
    EXPECT_TRUE(applicationLog.entries("event").empty()) << "the event waits for the tap";
    // The two halves add up to exactly kTapTimeout, 0.5 + 0.5 = 1.0, so reaching the deadline
    // already counts as too late.
    m_backend.advance(SessionState::kTapTimeout / 2);

    auto tapEvents = tapLog.entries("tapEvent");
    ASSERT_EQ(tapEvents.size(), 2u) << "the disabled tap no longer sees the second event";
    // The second entry is the notice that the tap was disabled, not the second key event. The
    // value is compared as a positive 64-bit number, 4294967294.
    EXPECT_EQ(*tapEvents[1].payload.at("event").find("type"), Value(std::int64_t(0xFFFFFFFE)));
    EXPECT_EQ(applicationLog.entries("event").size(), 2u) << "both events pass on unchanged";

    ASSERT_TRUE(tapper->request("tapEnable", { { "tap", tap }, { "enabled", Value(true) } }).ok());
    application->request("postEvent", { { "event", Value(key) } });
    EXPECT_EQ(tapLog.entries("tapEvent").size(), 3u);
    // Dropping the last reference closes the connection while the tap still holds the third event,
    // so no clock advance is needed for it to move on.
    tapper.reset();
    EXPECT_EQ(applicationLog.entries("event").size(), 3u) << "a tap that leaves releases the event it holds";
}

// The deliverer stands in for an event loop by storing the work instead of running it. The handler
// may therefore see the notification only when the test runs the queued function itself.
TEST_F(InProcessSessionTest, EventHandlersRunThroughTheDeliverer)
{
    auto connection = m_backend.session().connect();
    std::vector<std::function<void()>> queued;
    EventLog log;
    connection->setEventHandler(log.handler());
    connection->setDeliverer([&](std::function<void()> work) { queued.push_back(std::move(work)); });
    connection->request("subscribe", { { "name", Value("N") } });
    // The connection posts to its own subscription, so one connection is enough to get an event
    // back.
    connection->request("postNotification", { { "name", Value("N") } });
    EXPECT_TRUE(log.entries("notification").empty());
    ASSERT_EQ(queued.size(), 1u);
    queued[0]();
    EXPECT_EQ(log.entries("notification").size(), 1u);
}

} // namespace
