// A channel read on a run loop: requests reach its handlers on the loop's thread and are answered there; a
// peer that goes or writes garbage closes it once. A channel with a reader thread: a request's reply comes
// after what the peer sent before it, several requests at once each get theirs, and a line that ends or
// stays silent fails the request and is closed once.
#include "Clock.h"
#include "FinderSyncChannel.h"
#include "NSRunLoop.h"
#include "SessionProtocol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A slice of 0.05 seconds on the current clock, short enough that runUntil checks its condition
// often.
Date soon() { return Clock::current()->dateForTime(Clock::current()->now() + 0.05); }

// Holds both ends of a socket pair: the channel under test, read on the run loop of the test's own
// thread, and the other end as a bare descriptor. The fixture closes that descriptor unless a test
// hands it on and sets peerFd to -1.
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
        // The deadline is on the steady clock, apart from the clock that times each slice of the
        // loop. The condition is checked once more on return, so an expired wait gives false
        // rather than hanging the test.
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
    // The handlers change plain local variables without a lock, which holds only as long as they
    // run on this thread; onLoopThread checks just that.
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
    // The peer channel owns the descriptor from here on; without the -1, TearDown would close it a
    // second time.
    peerFd = -1;
    // The peer reads on a thread of its own and needs no handlers, as it only sends requests and
    // receives their replies.
    peer->start({});
    // Two requests from two threads at once, then one larger than a read's chunk.
    auto first = std::async(std::launch::async, [&] { return peer->request("one", { { "echo", Value("1") } }); });
    auto second = std::async(std::launch::async, [&] { return peer->request("two", { { "echo", Value("2") } }); });
    // The requests block in other threads until this thread's loop serves them. Calling get() on
    // the futures before running the loop would wait for replies that nobody is sending.
    ASSERT_TRUE(runUntil([&] { return ops.size() == 2; }));
    // 200 * 1024 is 204800 characters, so the request and its echoed reply each have to be put
    // together from several reads.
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
    // runMode returns false when the mode has no source left, which shows that the closed channel
    // took its own source off the loop.
    EXPECT_FALSE(runLoop->runMode(NSDefaultRunLoopMode, soon()));
}

TEST_F(FinderSyncChannelOnRunLoop, AMalformedStreamClosesTheLine)
{
    int closed = 0;
    served->startOnRunLoop({ .request = nullptr, .event = nullptr, .closed = [&] { ++closed; } }, runLoop);
    const char garbage[] = "\xff\xff\xff\xff not a frame";
    // sizeof counts the terminating zero of the literal too, so that byte is sent and expected in
    // the count.
    ASSERT_EQ(::write(peerFd, garbage, sizeof garbage), static_cast<ssize_t>(sizeof garbage));
    ASSERT_TRUE(runUntil([&] { return closed == 1; }));
    EXPECT_FALSE(served->isOpen());
    EXPECT_FALSE(runLoop->runMode(NSDefaultRunLoopMode, soon()));
}

// The plug-in's end, played by hand: "echo" sends an event, then the reply; "silent" answers nothing;
// "close" ends the line.
class ScriptedPeer {
public:
    explicit ScriptedPeer(int fd)
        : m_fd(fd)
        , m_thread([this] { serve(); })
    {
    }
    ~ScriptedPeer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        // The shutdown wakes a blocked recv and ends the loop in serve. The descriptor is closed
        // only after the join, so the thread cannot go on reading from a number that has been
        // given to something else.
        m_thread.join();
        ::close(m_fd);
    }

private:
    void serve()
    {
        // A stream socket keeps no message boundaries: one read may bring part of a frame or
        // several. Bytes therefore collect here, complete frames are taken off the front, and an
        // unfinished rest waits for the next read.
        std::vector<std::uint8_t> buffer;
        std::uint8_t chunk[4096];
        for (ssize_t count; (count = ::recv(m_fd, chunk, sizeof chunk, 0)) > 0;) {
            buffer.insert(buffer.end(), chunk, chunk + count);
            for (;;) {
                auto parsed = SessionProtocol::parse(buffer.data(), buffer.size());
                if (parsed.status != SessionProtocol::ParseStatus::Message)
                    break;
                buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(parsed.consumed));
                auto id = parsed.message.at("id").toUInt64().value_or(0);
                auto op = parsed.message.at("op").toString().value_or("");
                // Ends the connection in both directions but leaves closing the descriptor to the
                // destructor, which still uses it.
                if (op == "close") {
                    ::shutdown(m_fd, SHUT_RDWR);
                    return;
                }
                // "silent" ends up here: the request is consumed without an answer and the next
                // frame is read.
                if (op != "echo")
                    continue;
                auto& arguments = *parsed.message.at("arguments").dictionary();
                // The event goes out before the reply on the same stream, so a test can check that
                // it was also delivered first.
                SessionProtocol::writeFrame(m_fd, SessionProtocol::event("before", arguments));
                SessionProtocol::writeFrame(m_fd, SessionProtocol::reply(id, arguments.at("n"), ""));
            }
        }
    }

    // Declared before the thread, and so initialized before it: the thread starts in the
    // initializer list and reads this at once.
    int m_fd;
    std::thread m_thread;
};

class FinderSyncChannelWithReader : public testing::Test {
protected:
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        channel = std::make_unique<FinderSyncChannel>(fds[0]);
        peer = std::make_unique<ScriptedPeer>(fds[1]);
        channel->start({ .request = nullptr,
            .event =
                [this](const std::string& name, const Dictionary& payload) {
                    // The handler runs on the channel's reader thread while the test looks through
                    // the list in sawEvent, so both take the lock.
                    std::lock_guard lock(mutex);
                    events.push_back(name + " " + std::to_string(payload.at("n").toInt64().value_or(-1)));
                },
            .closed = [this] { ++closed; } });
    }

    bool sawEvent(const std::string& text)
    {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), text) != events.end();
    }

    std::unique_ptr<FinderSyncChannel> channel;
    std::unique_ptr<ScriptedPeer> peer;
    std::mutex mutex;
    std::vector<std::string> events;
    std::atomic<int> closed { 0 };
};

TEST_F(FinderSyncChannelWithReader, EachRequestGetsItsReplyAfterWhatCameBeforeIt)
{
    for (std::int64_t n = 1; n <= 20; ++n) {
        auto result = channel->request("echo", { { "n", Value(n) } });
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.value.toInt64(), n);
        // No waiting here: by the time request returns, the event sent ahead of the reply must
        // already have been handled.
        EXPECT_TRUE(sawEvent("before " + std::to_string(n)));
    }
    // Several at once, each answered.
    std::vector<std::future<SessionResult>> answers;
    // The futures are stored in order of n, so number 103 sits at index 3. A reply matched to the
    // wrong request would show up as a different number.
    for (std::int64_t n = 100; n < 108; ++n)
        answers.push_back(std::async(std::launch::async, [&, n] {
            return channel->request("echo", { { "n", Value(n) } });
        }));
    for (std::int64_t n = 100; n < 108; ++n)
        EXPECT_EQ(answers[static_cast<std::size_t>(n - 100)].get().value.toInt64(), n);
}

TEST_F(FinderSyncChannelWithReader, ASilentPeerTimesOutAndTheLineStillWorks)
{
    // The timeout is 0.2 seconds. It fails only this request; the channel stays open and the next
    // request gets its own reply.
    auto result = channel->request("silent", {}, 0.2);
    EXPECT_EQ(result.error, "timedOut");
    auto next = channel->request("echo", { { "n", Value(std::int64_t(7)) } });
    EXPECT_EQ(next.value.toInt64(), 7);
    EXPECT_TRUE(channel->isOpen());
}

TEST_F(FinderSyncChannelWithReader, ALineThatEndsDuringARequestFailsItAndClosesOnce)
{
    // With ten seconds allowed, the error must come from the line ending and not from the timeout.
    auto result = channel->request("close", {}, 10);
    EXPECT_EQ(result.error, "channelClosed");
    EXPECT_FALSE(channel->isOpen());
    EXPECT_EQ(channel->request("echo", { { "n", Value(std::int64_t(1)) } }).error, "channelClosed");
    // Destroys the channel before the count is read, so a second closed call made during its
    // destruction would be noticed.
    channel.reset();
    EXPECT_EQ(closed, 1);
}

} // namespace
