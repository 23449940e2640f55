// The Finder stand-in asking its plug-in process for the items menu of a three-file selection: the time
// from the Finder's request to the returned menu (as the Finder measures it), and the plug-in process's
// peak resident memory. The plug-in is the test plug-in unless $FINDER_BENCH_APP names an application
// bundle whose plug-in to host (and $FINDER_BENCH_FOLDER a monitored folder to open).
#include "FinderDriver.h"
#include "SessionDaemon.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

std::string environment(const char* name)
{
    auto* value = std::getenv(name);
    return value ? value : "";
}

// VmHWM of the process, in megabytes; 0 when it cannot be read.
double peakResidentMegabytes(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            std::istringstream fields(line.substr(6));
            double kilobytes = 0;
            fields >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return 0;
}

void FinderItemsMenu(benchmark::State& state)
{
    ScopedPlatformHome home;
    auto folder
        = environment("FINDER_BENCH_FOLDER").empty() ? home.path("Documents") : environment("FINDER_BENCH_FOLDER");
    ScopedEnvironment monitored("FINDERSYNC_TEST_FOLDER", folder.c_str());
    std::filesystem::create_directories(folder);
    for (auto* name : { "one.txt", "two.png", "three.pdf" })
        std::ofstream(folder + "/" + name) << name;
    SessionDaemon daemon;
    auto application = environment("FINDER_BENCH_APP");
    FinderDriver finder(FinderDriver::Options {
        .applicationPath = application, .pluginPath = application.empty() ? FINDERSYNC_TEST_PLUGIN_PATH : "" });
    if (!finder.open(folder).ok() || !finder.select({ "one.txt", "two.png", "three.pdf" }).ok()) {
        state.SkipWithError("the Finder stand-in did not start");
        return;
    }
    for (auto _ : state) {
        auto result = finder.menu("items");
        auto* elapsed = result.value.find("elapsedMilliseconds");
        if (!result.ok() || !elapsed) {
            state.SkipWithError(("no menu: " + result.error).c_str());
            return;
        }
        state.SetIterationTime(elapsed->toDouble().value_or(0) / 1000.0);
    }
    state.counters["pluginPeakRSS_MB"] = peakResidentMegabytes(finder.pluginPid());
}
BENCHMARK(FinderItemsMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
