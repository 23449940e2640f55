/*
 * Checks delayed, debounced, queued and repeating work on a clock that the test moves by hand, so
 * due times can be worked out in advance. Scheduled work stays pending until the clock is advanced
 * or run until idle; the once action is the exception and runs inside its first call. A timer also
 * depends on its owner being alive, and the end of its internal target is observed through a line
 * on standard output.
 */
#include "Async.h"
#include "Clock.h"
#include "NSRunLoop.h"
#include "NSWorkspace.h"
#include "PlatformTestFixture.h"

#include <cmath>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace {

class AsyncTest : public PlatformTestFixture {
protected:
    double now() const { return Clock::current()->now(); }
};

TEST_F(AsyncTest, DebounceRunsOnceAfterTheLastCallOfABurst)
{
    std::vector<double> runs;
    auto debounced = Async::debounceAction(0.5, [&] { runs.push_back(now()); });
    for (int call = 0; call < 3; ++call) {
        debounced();
        EXPECT_TRUE(runs.empty()); // never inside the call
        clock().advance(0.1);
    }
    clock().advance(0.39); // 0.69: the third call was at 0.2
    EXPECT_TRUE(runs.empty());
    // The last call at 0.2 plus the delay of 0.5 makes 0.7, which this last hundredth reaches.
    clock().advance(0.01);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_NEAR(runs[0], 0.7, 1e-9);

    clock().advance(1);
    // The clock stands at 1.7 here, so the new burst is due at 2.2.
    debounced(); // a new burst
    clock().advance(0.5);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NEAR(runs[1], 2.2, 1e-9);
}

TEST_F(AsyncTest, OnceRunsAtTheFirstCallAndSwallowsTheRestOfTheBurst)
{
    int runs = 0;
    auto once = Async::onceAction(0.5, [&] { ++runs; });
    once();
    EXPECT_EQ(runs, 1); // inside the call
    clock().advance(0.1);
    once();
    clock().advance(0.1);
    once();
    EXPECT_EQ(runs, 1);
    clock().advance(0.4); // each swallowed call extends the quiet period
    // This call comes at 0.6, later than 0.5 after the run but only 0.4 after the call at 0.2, so
    // it is swallowed too. The next one, at 1.2, follows a gap of 0.6 and runs.
    once();
    EXPECT_EQ(runs, 1);
    clock().advance(0.6);
    once();
    EXPECT_EQ(runs, 2);
}

TEST_F(AsyncTest, AfterNeverRunsInsideTheCallAndCanBeCancelled)
{
    std::vector<std::string> ran;
    Async::after(0, [&] { ran.push_back("zero"); });
    Async::after(std::nan(""), [&] { ran.push_back("not a number"); }); // treated as no delay
    auto cancelled = Async::after(1, [&] { ran.push_back("cancelled"); });
    // The returned handle is dropped here and the action still runs; letting go of it does not
    // cancel.
    Async::after(1, [&] { ran.push_back("one"); });
    EXPECT_TRUE(ran.empty());
    clock().runUntilIdle();
    // Both actions are due at the same moment, so their relative order is left open.
    EXPECT_THAT(ran, UnorderedElementsAre("zero", "not a number"));
    cancelled->cancel();
    clock().advance(1);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[2], "one");
}

TEST_F(AsyncTest, MainAndGlobalStepsRunOnTheirQueues)
{
    std::vector<std::string> steps;
    // Atomic because it is written off the main thread, while the list of steps is touched on the
    // main thread alone.
    std::atomic<bool> backgroundOffMain { false };
    EXPECT_EQ(Async::main([&] { steps.push_back("main"); }), DispatchQueue::main());
    EXPECT_EQ(Async::global(DispatchQoS::Background, [] {}), DispatchQueue::global(DispatchQoS::Background));
    Async::global(
        DispatchQoS::UserInitiated, [&] { backgroundOffMain = !NSRunLoop::isMainThread(); },
        [&] { steps.push_back(NSRunLoop::isMainThread() ? "then main" : "then elsewhere"); });
    EXPECT_TRUE(steps.empty());
    clock().runUntilIdle();
    EXPECT_TRUE(backgroundOffMain);
    EXPECT_THAT(steps, ElementsAre("main", "then main"));
}

TEST_F(AsyncTest, TimerCallsTheHandlerWhileTheTargetLivesThenStopsAndReleasesItsTarget)
{
    auto owner = makeObject<NSObject>();
    std::vector<std::string> fired;
    auto timer = Async::timer(1.0, owner, Value("info"), true,
        [&](const std::shared_ptr<NSTimer>& firing) { fired.push_back(*firing->userInfo().string()); });
    // The timer comes back unscheduled and fires only once it is on a run loop.
    NSRunLoop::mainRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    clock().advance(2);
    EXPECT_THAT(fired, ElementsAre("info", "info"));

    owner.reset();
    testing::internal::CaptureStdout();
    clock().advance(1);
    // Collected before the timer is released, so the printed line must come from the firing that
    // found the owner gone.
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_FALSE(timer->isValid());
    timer.reset();
    EXPECT_EQ(output, "timer deinit\n"); // the weak target went with the timer's firing
}

TEST_F(AsyncTest, WakeReArmsTheTimerOneIntervalAfterATwoSecondPause)
{
    auto owner = makeObject<NSObject>();
    std::vector<double> firings;
    auto timer = Async::timer(1.0, owner, Value(), true, [&](auto&) { firings.push_back(now()); });
    NSRunLoop::mainRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    clock().advance(0.5);
    NSWorkspace::sharedWorkspace()->postDidWakeForTesting();
    // Ends at 5.1, after the firing at 4.5 and before the one due at 5.5, hence exactly four
    // firings.
    clock().advance(4.6);

    // Fires at 1 and 2 as scheduled; at 2.5 the wake handling moves the next firing to 3.5.
    ASSERT_EQ(firings.size(), 4u);
    std::vector<double> expected { 1.0, 2.0, 3.5, 4.5 };
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_NEAR(firings[index], expected[index], 1e-6);

    testing::internal::CaptureStdout();
    timer->invalidate();
    timer.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "timer deinit\n");
    NSWorkspace::sharedWorkspace()->postDidWakeForTesting(); // the destroyed target no longer listens
    // Longer than the two-second pause after waking, so a target still listening would get its
    // turn.
    clock().advance(3);
}

} // namespace
