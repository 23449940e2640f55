// The whole road through the real executables: a click in the Finder stand-in on the toolbox's "Copy Path"
// until the text is on the pasteboard, which the application writes when its dispatch has run the tool.
// ClickWithApplicationRunning measures it with the application already running; ClickFromColdStart quits the
// application before every click, so the session launches it with the hand-off URL.
#include "FinderDriver.h"
#include "NSPasteboard.h"
#include "NSRunningApplication.h"
#include "NSUserDefaults.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "SocketSessionConnection.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBundleIdentifier = CLICKORA_BUNDLE_IDENTIFIER;

// A home with the staged application installed and its first-run guide finished, a session of its own, and
// the Finder showing the items menu of two files.
struct Road {
    ScopedPlatformHome home;
    SessionDaemon daemon;
    std::unique_ptr<FinderDriver> finder;
    std::string documents = home.path("Documents");

    bool start()
    {
        std::filesystem::create_directories(documents);
        std::filesystem::create_directories(home.path("Applications"));
        std::filesystem::copy(
            CLICKORA_STAGED_APP, home.path("Applications/Clickora.app"), std::filesystem::copy_options::recursive);
        auto defaults = NSUserDefaults::initWithSuiteName(kBundleIdentifier);
        defaults->setObject(
            Value(Dictionary { { "hasShown", Value(true) }, { "version", Value("2.4.2") } }), "GuidePages");
        defaults->synchronize();
        for (auto* name : { "one.txt", "two.txt" })
            std::ofstream(documents + "/" + name) << name;
        auto connection = SocketSessionConnection::connect({ .startDaemon = false });
        if (!daemon.isRunning() || !connection)
            return false;
        Session::setCurrent(connection);
        finder = std::make_unique<FinderDriver>(
            FinderDriver::Options { .applicationPath = home.path("Applications/Clickora.app") });
        return finder->open(documents).ok() && finder->select({ "one.txt", "two.txt" }).ok()
            && finder->menu("items").ok();
    }

    ~Road()
    {
        quitApplication();
        finder.reset();
        Session::setCurrent(nullptr);
    }

    // Seconds from the click until the pasteboard changed; a negative value when it did not within 10 s.
    double clickCopyPath()
    {
        auto pasteboard = NSPasteboard::generalPasteboard();
        auto before = pasteboard->changeCount();
        auto start = Clock::now();
        if (!finder->click({ "Copy Path" }).ok())
            return -1;
        while (pasteboard->changeCount() == before) {
            if (Clock::now() - start > std::chrono::seconds(10))
                return -1;
            poll(nullptr, 0, 0);
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    void quitApplication()
    {
        for (auto& application : NSRunningApplication::runningApplicationsWithBundleIdentifier(kBundleIdentifier)) {
            auto pid = application->processIdentifier();
            ::kill(pid, SIGTERM);
            auto deadline = Clock::now() + std::chrono::seconds(5);
            while (::kill(pid, 0) == 0 && Clock::now() < deadline)
                poll(nullptr, 0, 2);
        }
    }
};

void ClickWithApplicationRunning(benchmark::State& state)
{
    Road road;
    if (!road.start() || road.clickCopyPath() < 0) {
        state.SkipWithError("the road did not start");
        return;
    }
    for (auto _ : state) {
        auto seconds = road.clickCopyPath();
        if (seconds < 0) {
            state.SkipWithError("the click had no effect");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(ClickWithApplicationRunning)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void ClickFromColdStart(benchmark::State& state)
{
    Road road;
    if (!road.start()) {
        state.SkipWithError("the road did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        road.quitApplication();
        state.ResumeTiming();
        auto seconds = road.clickCopyPath();
        if (seconds < 0) {
            state.SkipWithError("the click had no effect");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(ClickFromColdStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
