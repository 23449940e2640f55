// The Finder stand-in asking the application's plug-in for the items menu of two files with 0, 10, 50 and
// 200 other application bundles installed: the median time from the Finder's request to the returned menu
// (as the Finder measures it), beside two floors measured in the same run: the same menu built in this
// process back to back (toInProcessBuild) and the request with no other bundle installed (toNoBundles).
// toBuildAfterPause sets it beside the in-process build made once after a pause as long as a request's
// round trip, as the plug-in makes it: a core that idled between requests builds slower than a hot loop.
#include "BenchSupport.h"
#include "FinderDriver.h"
#include "NSUserDefaults.h"
#include "RecorderBundle.h"
#include "RightMenu.h"
#include "SessionDaemon.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using BenchSupport::median;
using Clock = std::chrono::steady_clock;

constexpr int kSamples = 200;

// The median of the no-bundle case, kept for the later cases of the run.
double& noBundlesMedian()
{
    static double milliseconds = 0;
    return milliseconds;
}

struct InProcessBuild {
    double backToBack { 0 };
    double afterPause { 0 };
};

// The plug-in's menu for the two files built here, on an in-process session of the same home, in ms.
InProcessBuild inProcessBuild(const std::vector<std::string>& paths)
{
    BenchSupport::InProcessPlugin plugin;
    std::vector<std::shared_ptr<NSURL>> selection;
    for (auto& path : paths)
        selection.push_back(NSURL::fileURLWithPath(path));
    auto build = [&](std::chrono::microseconds pause) {
        std::vector<double> samples;
        for (int i = 0; i < kSamples; ++i) {
            std::this_thread::sleep_for(pause);
            auto start = Clock::now();
            auto menu = RightMenu::shared()->menuForSelectedFileUrls(selection, true, false, -1, nullptr);
            benchmark::DoNotOptimize(menu);
            samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        return median(samples);
    };
    InProcessBuild result;
    result.backToBack = build(std::chrono::microseconds(0));
    result.afterPause = build(std::chrono::microseconds(500));
    return result;
}

void FinderMenuWithBundles(benchmark::State& state)
{
    ScopedPlatformHome home;
    auto documents = home.path("Documents");
    auto applications = home.path("Applications");
    std::filesystem::create_directories(documents);
    std::filesystem::create_directories(applications);
    std::filesystem::copy(
        CLICKORA_STAGED_APP, applications + "/Clickora.app", std::filesystem::copy_options::recursive);
    auto defaults = NSUserDefaults::initWithSuiteName(CLICKORA_BUNDLE_IDENTIFIER);
    defaults->setObject(Value(Dictionary { { "hasShown", Value(true) }, { "version", Value("2.4.2") } }), "GuidePages");
    defaults->synchronize();
    for (auto* name : { "one.txt", "two.txt" })
        std::ofstream(documents + "/" + name) << name;
    auto floor = inProcessBuild({ documents + "/one.txt", documents + "/two.txt" });
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        auto name = "Recorder" + std::to_string(i);
        RecorderBundle(applications, { .name = name, .identifier = "com.example.recorder" + std::to_string(i) });
    }

    SessionDaemon daemon;
    FinderDriver finder(FinderDriver::Options { .applicationPath = applications + "/Clickora.app" });
    if (!daemon.isRunning() || !finder.open(documents).ok() || !finder.select({ "one.txt", "two.txt" }).ok()
        || !finder.menu("items").ok()) {
        state.SkipWithError("the Finder stand-in did not start");
        return;
    }
    std::vector<double> samples;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            auto result = finder.menu("items");
            auto* elapsed = result.value.find("elapsedMilliseconds");
            if (!result.ok() || !elapsed) {
                state.SkipWithError(("no menu: " + result.error).c_str());
                return;
            }
            samples.push_back(elapsed->toDouble().value_or(0));
        }
        state.SetIterationTime(median(samples) / 1000.0);
    }
    auto project = median(samples);
    if (state.range(0) == 0)
        noBundlesMedian() = project;
    state.counters["medianMs"] = project;
    state.counters["inProcessBuildMs"] = floor.backToBack;
    state.counters["toInProcessBuild"] = floor.backToBack > 0 ? project / floor.backToBack : 0;
    state.counters["toBuildAfterPause"] = floor.afterPause > 0 ? project / floor.afterPause : 0;
    if (noBundlesMedian() > 0)
        state.counters["toNoBundles"] = project / noBundlesMedian();
}
BENCHMARK(FinderMenuWithBundles)
    ->Arg(0)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
