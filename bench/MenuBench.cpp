// The plug-in's context menu for three selected files, from reading "config" in the group suite to the
// finished NSMenu, on an in-process session: the default settings, and every list grown to 200 entries.
// MenuAgainstChangedSettings sets the menu of unchanged settings (the plug-in keeps the records it built) beside
// the menu right after the settings changed (the records are built again), both with 200 entries per list.
#include "BenchSupport.h"
#include "Config.h"
#include "FinderToolModel.h"
#include "ImageFormatToolModel.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "TemporaryDirectory.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

struct Environment {
    Environment()
    {
        for (auto name : { "notes.txt", "photo.png", "scan.jpg" })
            selection.push_back(NSURL::fileURLWithPath(files.writeFile(name, "contents")));
    }

    ScopedPlatformHome home;
    TemporaryDirectory files;
    BenchSupport::InProcessPlugin plugin;
    std::vector<std::shared_ptr<NSURL>> selection;
};

Environment& environment()
{
    static Environment shared;
    return shared;
}

// Each list of the default record repeated up to `count` entries (fresh records, so positions stay distinct).
Dictionary largeConfig(std::size_t count)
{
    Config config;
    auto grow = [count](auto make) {
        std::decay_t<decltype(make())> list;
        while (list.size() < count) {
            for (auto& entry : make()) {
                if (list.size() < count)
                    list.push_back(entry);
            }
        }
        return list;
    };
    config.setNewFileList(grow([] { return NewFileModel::defaultList(); }));
    config.setSendFileToDirList(grow([] { return PathModel::defaultSendFileToDirList(); }));
    config.setCommonDirList(grow([] { return PathModel::defaultCommonDirList(); }));
    config.setFileIconList(grow([] { return FileIconModel::defaultList(); }));
    config.setToolboxList(grow([] { return ToolModel::defaultList(); }));
    return config.toJson();
}

void buildMenus(benchmark::State& state, const Dictionary& config)
{
    auto& shared = environment();
    QZUserDefaults::shared().setObjectForGroupKey(Value(config), "config");
    std::size_t items = 0;
    for (auto _ : state) {
        auto menu = RightMenu::shared()->menuForSelectedFileUrls(shared.selection, true, false, -1, nullptr);
        items = menu->items().size();
        benchmark::DoNotOptimize(menu);
    }
    if (items == 0)
        state.SkipWithError("the menu came out empty");
    state.counters["topLevelItems"] = static_cast<double>(items);
}

void BM_PluginMenuDefaultSettings(benchmark::State& state) { buildMenus(state, Config().toJson()); }
BENCHMARK(BM_PluginMenuDefaultSettings)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PluginMenu200EntriesPerList(benchmark::State& state) { buildMenus(state, largeConfig(200)); }
BENCHMARK(BM_PluginMenu200EntriesPerList)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void MenuAgainstChangedSettings(benchmark::State& state)
{
    auto& shared = environment();
    auto config = largeConfig(200);
    auto buildOnce = [&] {
        auto start = std::chrono::steady_clock::now();
        auto menu = RightMenu::shared()->menuForSelectedFileUrls(shared.selection, true, false, -1, nullptr);
        benchmark::DoNotOptimize(menu);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    using BenchSupport::median;
    std::vector<double> unchanged;
    std::vector<double> changed;
    bool flag = false;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            // Written outside the timed menu: a setting flips, so the stored record differs from the last one.
            config.insert_or_assign("shouldAutoOpenNewFile", Value(flag = !flag));
            QZUserDefaults::shared().setObjectForGroupKey(Value(config), "config");
            changed.push_back(buildOnce());
            unchanged.push_back(buildOnce());
        }
    }
    state.counters["unchangedUs"] = median(unchanged);
    state.counters["changedUs"] = median(changed);
    state.counters["unchangedToChanged"] = median(unchanged) / median(changed);
}
BENCHMARK(MenuAgainstChangedSettings)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
