// A distributed notification from one process to another through the session daemon: the time for a
// notification to reach a second process and its answer to come back (two one-way hops).
#include "SessionClient.h"
#include "SessionDaemon.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers every "Ping" with a "Pong"; runs in a forked child until killed.
[[noreturn]] void runEcho(int ready)
{
    // The caller already runs a SessionDaemon, so none is started here. A failed connect leaves
    // through _exit, which skips the exit handlers and stream flushing inherited from the parent.
    auto client = SessionClient::connect({ .startDaemon = false });
    if (!client)
        _exit(1);
    auto* raw = client.get();
    client->setEventHandler([raw](const std::string&, const Dictionary&) {
        raw->send("postNotification", { { "name", Value("Pong") } });
    });
    client->request("subscribe", { { "name", Value("Ping") } });
    // The byte goes out only after the subscribe request has returned, so the parent, blocked in
    // read, posts no Ping before then.
    char byte = 1;
    [[maybe_unused]] auto ignored = write(ready, &byte, 1);
    while (true)
        pause();
}

void BM_DistributedNotificationRoundTrip(benchmark::State& state)
{
    ScopedPlatformHome home;
    SessionDaemon daemon;
    if (!daemon.isRunning()) {
        state.SkipWithError("the session daemon did not start");
        return;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        state.SkipWithError("pipe");
        return;
    }
    // The fork comes before this process opens its own client, so the child inherits no client
    // connection. The child never returns from runEcho, so it never runs the destructors of home
    // and daemon.
    pid_t echo = fork();
    if (echo == 0)
        runEcho(pipeFds[1]);
    char byte;
    if (read(pipeFds[0], &byte, 1) != 1) {
        state.SkipWithError("the echo process did not start");
        return;
    }
    close(pipeFds[0]);
    close(pipeFds[1]);

    std::mutex mutex;
    std::condition_variable answered;
    std::uint64_t pongs = 0;
    auto client = SessionClient::connect({ .startDaemon = false });
    client->setEventHandler([&](const std::string&, const Dictionary&) {
        std::lock_guard lock(mutex);
        ++pongs;
        answered.notify_one();
    });
    client->request("subscribe", { { "name", Value("Pong") } });

    std::uint64_t expected = 0;
    for (auto _ : state) {
        client->send("postNotification", { { "name", Value("Ping") } });
        ++expected;
        std::unique_lock lock(mutex);
        // Testing the running totals also catches a Pong counted before the wait began: in the
        // third pass expected is 3, and the wait ends at once if pongs is already 3.
        if (!answered.wait_for(lock, std::chrono::seconds(5), [&] { return pongs >= expected; })) {
            state.SkipWithError("no answer");
            break;
        }
    }
    client.reset();
    // The echo loops in pause for good, so it has to be killed; waitpid then reaps it.
    kill(echo, SIGKILL);
    waitpid(echo, nullptr, 0);
}

} // namespace

BENCHMARK(BM_DistributedNotificationRoundTrip)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
