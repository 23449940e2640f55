// A channel read on a run loop: requests reach its handlers on the loop's thread and are answered there; a
// peer that goes or writes garbage closes it once.
#include "Clock.h"
#include "FinderSyncChannel.h"
#include "NSRunLoop.h"
#include "SessionProtocol.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

Date soon() { return Clock::current()->dateForTime(Clock::current()->now() + 0.05); }

class FinderSyncChannelOnRunLoop : public testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        served = std::make_unique<FinderSyncChannel>(fds[0]);
        peerFd = fds[1];
        runLoop = NSRunLoop::currentRunLoop();
    }

    void TearDown() override
    {
        served.reset();
        if (peerFd >= 0)
            ::close(peerFd);
    }

    // Runs the loop until the condition holds (or ten seconds pass).
    bool runUntil(const std::function<bool()>& condition)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            runLoop->runMode(NSDefaultRunLoopMode, soon());
        return condition();
    }

    std::unique_ptr<FinderSyncChannel> served;
    int peerFd { -1 };
    std::shared_ptr<NSRunLoop> runLoop;
};

TEST_F(FinderSyncChannelOnRunLoop, AnswersRequestsOnTheLoopsThreadAndClosesOnceWhenThePeerGoes)
{
    auto loopThread = std::this_thread::get_id();
    std::vector<std::string> ops;
    bool onLoopThread = true;
    int closed = 0;
    served->startOnRunLoop({ .request =
                                   [&](std::uint64_t id, const std::string& op, const Dictionary& arguments) {
                                       onLoopThread = onLoopThread && std::this_thread::get_id() == loopThread;
                                       ops.push_back(op);
                                       served->reply(id, { arguments.at("echo"), {} });
                                   },
                               .event = nullptr,
                               .closed = [&] { ++closed; } },
        runLoop);
    auto peer = std::make_unique<FinderSyncChannel>(peerFd);
    peerFd = -1;
    peer->start({});
    // Two requests from two threads at once, then one larger than a read's chunk.
    auto first = std::async(std::launch::async, [&] { return peer->request("one", { { "echo", Value("1") } }); });
    auto second = std::async(std::launch::async, [&] { return peer->request("two", { { "echo", Value("2") } }); });
    ASSERT_TRUE(runUntil([&] { return ops.size() == 2; }));
    std::string large(200 * 1024, 'x');
    auto third = std::async(std::launch::async, [&] { return peer->request("three", { { "echo", Value(large) } }); });
    ASSERT_TRUE(runUntil([&] { return ops.size() == 3; }));
    EXPECT_EQ(first.get().value.toString(), "1");
    EXPECT_EQ(second.get().value.toString(), "2");
    EXPECT_EQ(third.get().value.toString(), large);
    EXPECT_TRUE(onLoopThread);

    peer.reset();
    ASSERT_TRUE(runUntil([&] { return closed == 1; }));
    EXPECT_FALSE(served->isOpen());
    // The closed line is off the loop: nothing more runs and the loop has nothing left to wait for.
    runLoop->runMode(NSDefaultRunLoopMode, soon());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(runLoop->runMode(NSDefaultRunLoopMode, soon()));
}

TEST_F(FinderSyncChannelOnRunLoop, AMalformedStreamClosesTheLine)
{
    int closed = 0;
    served->startOnRunLoop({ .request = nullptr, .event = nullptr, .closed = [&] { ++closed; } }, runLoop);
    const char garbage[] = "\xff\xff\xff\xff not a frame";
    ASSERT_EQ(::write(peerFd, garbage, sizeof garbage), static_cast<ssize_t>(sizeof garbage));
    ASSERT_TRUE(runUntil([&] { return closed == 1; }));
    EXPECT_FALSE(served->isOpen());
    EXPECT_FALSE(runLoop->runMode(NSDefaultRunLoopMode, soon()));
}

} // namespace
