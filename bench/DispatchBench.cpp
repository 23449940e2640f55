// A hand-off URL delivered to the started application, from the delegate's open-URLs entry to the executor
// call: parsing, the selection read and removed from the group suite, the toolbox lookup. In-process session;
// the executor only counts.
#include "AppDelegate.h"
#include "AppInfo.h"
#include "AppManager.h"
#include "BenchSupport.h"
#include "FinderToolModel.h"
#include "NSApplication.h"
#include "QZUserDefaults.h"
#include "SelectionHandOff.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Environment {
    Environment()
    {
        // Launched without URLs and without the guide: the start finishes at once.
        QZUserDefaults::shared().setObjectForKey(
            Value(Dictionary { { "hasShown", Value(true) }, { "version", Value(kAPP_Version()) } }), "GuidePages");
        NSApp()->setDelegate(delegate);
        AppManager::shared()->executors().finderTool
            = [this](const FinderToolModel&, const std::vector<std::string>& urls) { executed += urls.size(); };
        delegate->applicationDidFinishLaunching(nullptr);
        for (auto name : { "notes.txt", "photo.png", "scan.jpg" })
            selection.push_back(Value(files.writeFile(name, "contents")));
    }

    ScopedPlatformHome home;
    TemporaryDirectory files;
    BenchSupport::InProcessPlugin plugin;
    std::shared_ptr<AppDelegate> delegate = makeObject<AppDelegate>();
    Array selection;
    std::size_t executed { 0 };
};

Environment& environment()
{
    static Environment shared;
    return shared;
}

void BM_HandOffToExecutor(benchmark::State& state)
{
    auto& env = environment();
    if (!AppManager::shared()->config()) {
        state.SkipWithError("the application did not start");
        return;
    }
    auto application = NSApp();
    std::vector<std::string> paths;
    for (auto& path : env.selection)
        paths.push_back(path.string() ? *path.string() : "");
    for (auto _ : state) {
        state.PauseTiming();
        // What the extension stores before it opens the URL.
        auto token = SelectionHandOff::store(paths);
        std::vector<std::shared_ptr<NSURL>> urls { NSURL::URLWithString(
            "Clickora://finderSync?type=5&index=3&selection=" + token.value_or("")) };
        auto before = env.executed;
        state.ResumeTiming();
        env.delegate->applicationOpenURLs(*application, urls);
        if (env.executed != before + env.selection.size()) {
            state.SkipWithError("the executor did not run");
            break;
        }
    }
}
// A fixed count: every iteration leaves a stored selection that is removed only a second after it was taken.
BENCHMARK(BM_HandOffToExecutor)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
