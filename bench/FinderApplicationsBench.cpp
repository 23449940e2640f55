// The Finder stand-in asking the application's plug-in for the items menu of two files with 0, 10, 50 and
// 200 other application bundles installed: the median time from the Finder's request to the returned menu
// (as the Finder measures it), beside two floors measured in the same run: the same menu built in this
// process (toInProcessBuild) and the request with no other bundle installed (toNoBundles).
#include "FinderDriver.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "NSBundle.h"
#include "NSUserDefaults.h"
#include "QZUserDefaults.h"
#include "RecorderBundle.h"
#include "RightMenu.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "SocketSessionConnection.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 200;

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

// The median of the no-bundle case, kept for the later cases of the run.
double& noBundlesMedian()
{
    static double milliseconds = 0;
    return milliseconds;
}

// The plug-in's menu for the two files built here, on an in-process session of the same home, in ms.
double inProcessBuild(const std::vector<std::string>& paths)
{
    NSBundle::setMainBundlePathForTesting(CLICKORA_STAGED_APP);
    NSUserDefaults::registerApplicationGroupForTesting(CLICKORA_APP_GROUP);
    QZUserDefaults::shared().setGroupName(CLICKORA_APP_GROUP);
    auto session = InProcessSession::create();
    Session::setCurrent(session->connect());
    std::vector<std::shared_ptr<NSURL>> selection;
    for (auto& path : paths)
        selection.push_back(NSURL::fileURLWithPath(path));
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        auto start = Clock::now();
        auto menu = RightMenu::shared()->menuForSelectedFileUrls(selection, true, false, -1, nullptr);
        benchmark::DoNotOptimize(menu);
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    Session::setCurrent(nullptr);
    NSBundle::setMainBundlePathForTesting(std::nullopt);
    NSUserDefaults::resetStandardUserDefaults();
    return median(samples);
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
    state.counters["inProcessBuildMs"] = floor;
    state.counters["toInProcessBuild"] = floor > 0 ? project / floor : 0;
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
