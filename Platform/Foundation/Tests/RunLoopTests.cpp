/*
 * Covers NSRunLoop together with the timers, dispatch queues and sources that feed it. The
 * RunLoopTest cases step the fixture's clock by hand, so due times are exact and nothing on the
 * main loop runs until the test advances the clock or runs the loop. Work on background queues is
 * waited for explicitly before its results are read. The two RunLoopRealTime tests use real
 * threads instead, and pass results back through promises, atomics and join.
 */
#include "Clock.h"
#include "DispatchQueue.h"
#include "NSRunLoop.h"
#include "NSTimer.h"
#include "PlatformTestFixture.h"
#include "RunLoopSource.h"
#include "Selector.h"

#include <future>
#include <gmock/gmock.h>
#include <thread>
#include <unistd.h>

using ::testing::ElementsAre;

namespace {

class RunLoopTest : public PlatformTestFixture {
protected:
    double elapsed() const { return Clock::current()->now() - m_start; }
    double m_start { Clock::current()->now() };

    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        // The member initialiser reads the clock before the base SetUp has run, so the start is
        // read again here. elapsed() then counts from the moment the test body begins.
        m_start = Clock::current()->now();
    }
};

// A timer target that answers "tick:" and counts the firings.
class Ticker : public NSObject {
public:
    const SelectorTable* selectorTable() const override
    {
        static const SelectorTable table(NSObject::selectorTable(), { SelectorTable::action("tick:", &Ticker::tick) });
        return &table;
    }
    void tick(const NSObjectRef& sender)
    {
        ++m_ticks;
        // Kept only to compare identity with the timer. It is a raw pointer that owns nothing and
        // must not be dereferenced.
        m_lastSender = sender.get();
    }

    int m_ticks { 0 };
    const NSObject* m_lastSender { nullptr };
};

TEST_F(RunLoopTest, AdvanceRunsTimersAndDelayedBlocksInDueOrderEachAtItsOwnTime)
{
    std::vector<std::pair<std::string, double>> log;
    auto main = DispatchQueue::main();
    // The work is added in the order 0.4, 0.3, 0.1, so the log can come out sorted only if the
    // loop orders it by due time.
    main->asyncAfter(DispatchTime::now() + 0.4, [&] { log.emplace_back("block 0.4", elapsed()); });
    auto timer = NSTimer::scheduledTimerWithTimeInterval(
        0.3, false, [&](const std::shared_ptr<NSTimer>&) { log.emplace_back("timer 0.3", elapsed()); });
    main->asyncAfter(DispatchTime::now() + 0.1, [&] { log.emplace_back("block 0.1", elapsed()); });

    // Going to 0.35 passes 0.1 and 0.3 but not 0.4; the next 0.15 ends at 0.5. Each callback logs
    // its own due time, so advance has to stop the clock at each one instead of jumping to the
    // end.
    clock().advance(0.35);
    ASSERT_EQ(log.size(), 2u);
    clock().advance(0.15);

    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, "block 0.1");
    EXPECT_DOUBLE_EQ(log[0].second, 0.1);
    EXPECT_EQ(log[1].first, "timer 0.3");
    EXPECT_DOUBLE_EQ(log[1].second, 0.3);
    EXPECT_EQ(log[2].first, "block 0.4");
    EXPECT_DOUBLE_EQ(log[2].second, 0.4);
    EXPECT_FALSE(timer->isValid());
    EXPECT_DOUBLE_EQ(elapsed(), 0.5);
}

TEST_F(RunLoopTest, ABlockPostedDuringAnIterationRunsOnTheNext)
{
    auto runLoop = NSRunLoop::mainRunLoop();
    std::vector<int> order;
    runLoop->performBlock([&] {
        order.push_back(1);
        runLoop->performBlock([&] { order.push_back(2); });
    });
    // One call is one iteration: the first runs the outer block, the second the block it posted.
    // The third finds nothing to do and returns false, despite the distant limit.
    EXPECT_TRUE(runLoop->runMode(NSDefaultRunLoopMode, kDistantFuture));
    EXPECT_THAT(order, ElementsAre(1));
    EXPECT_TRUE(runLoop->runMode(NSDefaultRunLoopMode, kDistantFuture));
    EXPECT_THAT(order, ElementsAre(1, 2));
    EXPECT_FALSE(runLoop->runMode(NSDefaultRunLoopMode, kDistantFuture));
}

TEST_F(RunLoopTest, GlobalBlockPostingToMainIsDeliveredWhenTheMainLoopRuns)
{
    // Atomic because a background thread writes it. The two variables below are plain since only
    // the main thread touches them.
    std::atomic<bool> backgroundRan { false };
    bool deliveredOnMain = false;
    int deliveries = 0;
    DispatchQueue::global(DispatchQoS::Utility)->async([&] {
        backgroundRan = !NSRunLoop::isMainThread();
        DispatchQueue::main()->async([&] {
            deliveredOnMain = NSRunLoop::isMainThread();
            ++deliveries;
        });
    });
    // After this wait the block for the main queue has been posted, yet deliveries stays 0 until
    // the main loop runs.
    DispatchQueue::waitForBackgroundWorkForTesting();
    EXPECT_TRUE(backgroundRan);
    EXPECT_EQ(deliveries, 0);
    clock().runUntilIdle();
    EXPECT_EQ(deliveries, 1);
    EXPECT_TRUE(deliveredOnMain);
}

TEST_F(RunLoopTest, SerialQueueRunsBlocksOneAtATimeInOrder)
{
    auto queue = DispatchQueue::makeSerial("test.serial");
    // The vector has no lock. That works only because a serial queue never overlaps its blocks,
    // and because the test reads it after waiting for the background work.
    std::vector<int> order;
    for (int index = 0; index < 200; ++index)
        queue->async([&order, index] { order.push_back(index); });
    DispatchQueue::waitForBackgroundWorkForTesting();
    ASSERT_EQ(order.size(), 200u);
    for (int index = 0; index < 200; ++index)
        EXPECT_EQ(order[index], index);
}

TEST_F(RunLoopTest, CancelledWorkItemDoesNotRun)
{
    bool ran = false;
    auto item = DispatchWorkItem::create([&] { ran = true; });
    // Due at 1.0 and cancelled at 0.5; the clock then moves to 1.5, past the due time, to show
    // that the item is skipped.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 1, item);
    clock().advance(0.5);
    item->cancel();
    clock().advance(1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(item->isCancelled());

    // Delayed work for another queue is held on the main loop's clock, then handed over.
    std::atomic<int> globalRuns { 0 };
    DispatchQueue::global()->asyncAfter(DispatchTime::now() + 0.2, [&] { ++globalRuns; });
    clock().advance(0.1);
    EXPECT_EQ(globalRuns, 0);
    // The count is read straight after this call, so advance must return only once the block
    // handed to the global queue has finished.
    clock().advance(0.1);
    EXPECT_EQ(globalRuns, 1);
}

TEST_F(RunLoopTest, RepeatingTargetActionTimerKeepsItsTargetUntilInvalidated)
{
    auto ticker = makeObject<Ticker>();
    std::weak_ptr<Ticker> weakTicker = ticker;
    auto timer = NSTimer::timerWithTimeInterval(1.0, ticker, "tick:", Value("info"), true);
    // timerWithTimeInterval only creates the timer; without this call it would not fire on its
    // own.
    NSRunLoop::mainRunLoop()->addTimer(timer, NSDefaultRunLoopMode);
    // From here on the timer's reference alone keeps the ticker alive, which is why the test
    // reaches it through the weak pointer.
    ticker.reset();
    ASSERT_FALSE(weakTicker.expired());

    // Fires at 1, 2 and 3, which leaves the next fire date at 4.0 from the start.
    clock().advance(3.5);
    EXPECT_EQ(weakTicker.lock()->m_ticks, 3);
    EXPECT_EQ(weakTicker.lock()->m_lastSender, timer.get());
    EXPECT_EQ(*timer->userInfo().string(), "info");
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 1.0);
    EXPECT_DOUBLE_EQ(Clock::current()->timeForDate(timer->fireDate()) - m_start, 4.0);

    timer->fire(); // out of schedule, leaves the fire date alone
    EXPECT_EQ(weakTicker.lock()->m_ticks, 4);
    EXPECT_TRUE(timer->isValid());

    // Moves the next firing from 4.0 to 3.6. At 3.55 the count is still 4, and at 3.65 it becomes
    // 5.
    timer->setFireDate(Clock::current()->dateForTime(Clock::current()->now() + 0.1));
    clock().advance(0.05);
    EXPECT_EQ(weakTicker.lock()->m_ticks, 4);
    clock().advance(0.1);
    EXPECT_EQ(weakTicker.lock()->m_ticks, 5);

    // Invalidating releases the target at once, so the ticker is destroyed here although the test
    // still holds the timer.
    timer->invalidate();
    EXPECT_TRUE(weakTicker.expired());
    clock().advance(5);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, UnscheduledTimerDoesNotFire)
{
    int fired = 0;
    auto timer = NSTimer::timerWithTimeInterval(0.5, false, [&](const std::shared_ptr<NSTimer>&) { ++fired; });
    clock().advance(1);
    EXPECT_EQ(fired, 0);
    EXPECT_DOUBLE_EQ(timer->timeInterval(), 0); // non-repeating
    // fire() works on a timer that was never added to a loop, and it uses up a non-repeating one,
    // which becomes invalid.
    timer->fire();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, NestedRunInAModalModeFiresOnlyCommonModeWork)
{
    auto runLoop = NSRunLoop::mainRunLoop();
    std::vector<std::string> fired;
    auto defaultTimer = NSTimer::timerWithTimeInterval(
        1, false, [&](const std::shared_ptr<NSTimer>&) { fired.push_back("default timer"); });
    auto commonTimer = NSTimer::timerWithTimeInterval(
        1, false, [&](const std::shared_ptr<NSTimer>&) { fired.push_back("common timer"); });
    runLoop->addTimer(defaultTimer, NSDefaultRunLoopMode);
    runLoop->addTimer(commonTimer, NSRunLoopCommonModes);
    std::optional<NSRunLoopMode> nestedMode;

    runLoop->performBlock([&] {
        // A modal session starts; both timers fall due while it runs.
        auto now = Clock::current()->date();
        // Both timers become due at the same moment, so the mode each was added for is the only
        // thing that decides which one fires in the nested loop.
        defaultTimer->setFireDate(now);
        commonTimer->setFireDate(now);
        DispatchQueue::main()->async([&] {
            fired.push_back("main queue");
            nestedMode = runLoop->currentMode();
        });
        // Runs until an iteration has nothing left to do in the modal mode. The main queue is
        // served there as a common mode would be; the default timer is due but does not count as
        // work, so the loop ends.
        while (runLoop->runMode(NSModalPanelRunLoopMode, kDistantFuture)) { }
    });
    runLoop->runMode(NSDefaultRunLoopMode, kDistantFuture);
    EXPECT_THAT(fired, ElementsAre("main queue", "common timer"));
    EXPECT_EQ(nestedMode, NSModalPanelRunLoopMode);
    // Outside any run there is no current mode, so the nested and outer runs have both restored
    // what they found.
    EXPECT_EQ(runLoop->currentMode(), std::nullopt);

    clock().runUntilIdle();
    EXPECT_THAT(fired, ElementsAre("main queue", "common timer", "default timer"));
}

} // namespace

// These run on the system clock: a second thread's loop really waits and is woken.
TEST(RunLoopRealTime, WorkFromAnotherThreadWakesAWaitingLoopAndStopEndsRun)
{
    std::promise<std::shared_ptr<NSRunLoop>> loopPromise;
    auto source = RunLoopSource::create([] {});
    std::atomic<int> sourceRuns { 0 };
    source = RunLoopSource::create([&] { ++sourceRuns; });
    std::thread thread([&] {
        auto runLoop = NSRunLoop::currentRunLoop();
        runLoop->addSource(source, NSDefaultRunLoopMode);
        // Published after the source is added, so the test thread gets the loop only once it has
        // something attached.
        loopPromise.set_value(runLoop);
        runLoop->run();
    });
    auto runLoop = loopPromise.get_future().get();

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::promise<char> readPromise;
    // This callback runs on the worker thread. The promise can be set once only, which fits the
    // single byte written below, and its get() makes the test wait for the read.
    auto descriptorSource = RunLoopSource::forFileDescriptor(fds[0], [&, fd = fds[0]] {
        char byte = 0;
        if (read(fd, &byte, 1) == 1)
            readPromise.set_value(byte);
    });
    runLoop->addSource(descriptorSource, NSDefaultRunLoopMode);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(readPromise.get_future().get(), 'x');
    runLoop->removeSource(descriptorSource);

    std::promise<void> signalled;
    // This source is never signalled, so sourceRuns must still be 0 at the end; the second source
    // shows that the loop goes on serving others.
    source->invalidate();
    auto second = RunLoopSource::create([&] { signalled.set_value(); });
    runLoop->addSource(second, NSDefaultRunLoopMode);
    second->signal();
    signalled.get_future().get();

    // stop is called from a block on the loop's own thread. It makes run() return, without which
    // the join below would wait forever.
    runLoop->performBlock([&] { runLoop->stop(); });
    thread.join();
    EXPECT_EQ(sourceRuns, 0);
    // The descriptors are closed only after the join, when no loop can be watching them.
    close(fds[0]);
    close(fds[1]);
}

TEST(RunLoopRealTime, TimerOnAWorkerLoopFiresAfterItsInterval)
{
    std::atomic<int> fired { 0 };
    double started = Clock::current()->now();
    // A plain double is enough: the worker writes it, and the test reads it only after join.
    double firedAt = 0;
    std::thread thread([&] {
        auto runLoop = NSRunLoop::currentRunLoop();
        // The returned timer is dropped, so the worker's run loop has to keep it alive until it
        // fires.
        NSTimer::scheduledTimerWithTimeInterval(0.02, false, [&](const std::shared_ptr<NSTimer>&) {
            firedAt = Clock::current()->now();
            ++fired;
        });
        runLoop->runUntilDate(Clock::current()->dateForTime(Clock::current()->now() + 5));
    });
    thread.join();
    EXPECT_EQ(fired, 1);
    // Only a lower bound is checked: on a real clock a timer may be late, but it must not be
    // early.
    EXPECT_GE(firedAt - started, 0.02);
}
