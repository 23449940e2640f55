// The whole road through the real executables: a click in the Finder stand-in on the toolbox's "Copy Path"
// until the text is on the pasteboard, which the application writes when its dispatch has run the tool.
// ClickWithApplicationRunning measures it with the application already running, and in the same run its floor:
// parsing the hand-off URL, one atomic (synced) write of a selection into a copy of the group suite's file, and
// the click's five process hops (the Finder's command, the Finder to the plug-in, the plug-in's URL to the
// session, the session to the application, the application's pasteboard write), each costed as one round
// trip to the session; it prints medianMs, floorMs and toFloor. ClickFromColdStart quits the application
// before every click, so the session launches it with the hand-off URL.
#include "DefaultsDomainStore.h"
#include "FinderDriver.h"
#include "GroupContainer.h"
#include "NSPasteboard.h"
#include "NSRunningApplication.h"
#include "NSURLComponents.h"
#include "NSUserDefaults.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "SocketSessionConnection.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kBundleIdentifier = CLICKORA_BUNDLE_IDENTIFIER;
constexpr int kClickHops = 5;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// Median seconds of `count` runs of the step.
template <typename Step> double medianOf(int count, Step step)
{
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        auto start = Clock::now();
        step(i);
        samples.push_back(seconds(start));
    }
    return median(samples);
}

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
        return seconds(start);
    }

    // The floor's parts, in seconds: { URL parse, atomic write of a selection, one session round trip }.
    std::array<double, 3> floorParts()
    {
        auto pasteboard = NSPasteboard::generalPasteboard();
        std::string paths[] = { documents + "/one.txt", documents + "/two.txt" };
        auto url = "Clickora://finderSync?type=5&index=3&selection=1797000000-00112233445566778899aabbccddeeff";
        auto parse = medianOf(200, [&](int) {
            auto components = NSURLComponents::componentsWithString(url);
            benchmark::DoNotOptimize(components ? components->queryItems() : std::nullopt);
        });
        // A copy of the group suite as the application left it ("config" included), so the write is as large.
        auto suite = containerPathForApplicationGroup(CLICKORA_APP_GROUP).value_or(home.home())
            + "/Library/Preferences/" + CLICKORA_APP_GROUP + ".plist";
        auto copy = home.path("floor-suite.plist");
        std::filesystem::copy_file(suite, copy, std::filesystem::copy_options::overwrite_existing);
        auto store = DefaultsDomainStore::storeForPath(copy);
        auto write = medianOf(20, [&](int i) {
            store->updateObject("FinderSyncSelectedUrls", [&](const std::optional<Value>&) {
                return Value(Dictionary { { std::to_string(i), Value(Array { Value(paths[0]), Value(paths[1]) }) } });
            });
        });
        auto hop = medianOf(200, [&](int) { benchmark::DoNotOptimize(pasteboard->changeCount()); });
        return { parse, write, hop };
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
    std::vector<double> clicks;
    for (auto _ : state) {
        auto seconds = road.clickCopyPath();
        if (seconds < 0) {
            state.SkipWithError("the click had no effect");
            return;
        }
        state.SetIterationTime(seconds);
        clicks.push_back(seconds);
    }
    auto [parse, write, hop] = road.floorParts();
    auto floor = parse + write + kClickHops * hop;
    state.counters["medianMs"] = median(clicks) * 1e3;
    state.counters["parseUs"] = parse * 1e6;
    state.counters["writeMs"] = write * 1e3;
    state.counters["hopUs"] = hop * 1e6;
    state.counters["floorMs"] = floor * 1e3;
    state.counters["toFloor"] = median(clicks) / floor;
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
