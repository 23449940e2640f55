// The settings window: from showSetting to the first complete frame of the Toolbox page (default settings,
// about 60 tools), switching between two built pages (File Icon and Toolbox) up to the next frame, and
// describing the Toolbox page's accessibility elements.
#include "AppManager.h"
#include "Config.h"
#include "ManualClock.h"
#include "NSAccessibility.h"
#include "NSBitmapImageRep.h"
#include "NSBundle.h"
#include "NSRunLoop.h"
#include "NSUserDefaults.h"
#include "NSView.h"
#include "NSWindow.h"
#include "QZUserDefaults.h"
#include "SettingWindowController.h"
#include "StatusManager.h"
#include "TemporaryDirectory.h"
#include "ToolModel.h"
#include "WindowRenderer.h"

#include <benchmark/benchmark.h>

namespace {

// One platform home, clock and staged bundle for the whole run; the default settings loaded as at start.
struct Environment {
    Environment()
    {
        Clock::install(clock);
        NSRunLoop::resetMainRunLoopForTesting();
        NSBundle::setMainBundlePathForTesting(CLICKORA_STAGED_APP);
        NSUserDefaults::registerApplicationGroupForTesting(CLICKORA_APP_GROUP);
        QZUserDefaults::shared().setGroupName(CLICKORA_APP_GROUP);
    }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    ScopedPlatformHome home;
    ScopedEnvironment language { "LANGUAGE", "en" };
};

Environment& environment()
{
    // Kept to the end of the process: the windows made with it must not outlive the services it installs.
    static auto* environment = new Environment();
    return *environment;
}

std::shared_ptr<NSBitmapImageRep> frame(NSWindow& window)
{
    window.contentView()->layoutSubtreeIfNeeded();
    return WindowRenderer::render(window);
}

void BM_ShowSettingToFirstToolboxFrame(benchmark::State& state)
{
    environment();
    for (auto _ : state) {
        state.PauseTiming();
        AppManager::resetSharedForTesting();
        auto manager = AppManager::shared();
        manager->setConfig(std::make_shared<Config>());
        state.ResumeTiming();
        manager->status()->showSetting(5);
        auto rep = frame(*manager->status()->settingWc()->window());
        benchmark::DoNotOptimize(rep);
        state.PauseTiming();
        manager->status()->settingWc()->window()->orderOut();
        environment().clock->advance(1);
        state.ResumeTiming();
    }
    state.counters["tools"] = double(ToolModel::defaultList().size());
    AppManager::resetSharedForTesting();
}
BENCHMARK(BM_ShowSettingToFirstToolboxFrame)->Unit(benchmark::kMillisecond);

// A fresh application with the default settings, its window shown and drawn on the page.
std::shared_ptr<NSWindow> shownOnPage(long tab)
{
    environment();
    AppManager::resetSharedForTesting();
    auto manager = AppManager::shared();
    manager->setConfig(std::make_shared<Config>());
    auto window = manager->status()->settingWc()->window();
    manager->status()->showSetting(tab);
    frame(*window);
    return window;
}

void BM_SwitchBetweenBuiltPages(benchmark::State& state)
{
    auto window = shownOnPage(4);
    auto status = AppManager::shared()->status();
    long tab = 5;
    for (auto _ : state) {
        status->showSetting(tab);
        auto rep = frame(*window);
        benchmark::DoNotOptimize(rep);
        tab = tab == 5 ? 4 : 5;
    }
    window->orderOut();
    environment().clock->advance(1);
    AppManager::resetSharedForTesting();
}
BENCHMARK(BM_SwitchBetweenBuiltPages)->Unit(benchmark::kMillisecond);

// What the application adds after input while the session's window list holds the window: describing the
// Toolbox page's accessibility elements (off the page switch itself).
void BM_DescribeToolboxPageElements(benchmark::State& state)
{
    auto window = shownOnPage(5);
    std::size_t count = 0;
    for (auto _ : state) {
        auto elements = NSAccessibilityElementsOfWindow(*window);
        count = elements.size();
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = double(count);
    window->orderOut();
    environment().clock->advance(1);
    AppManager::resetSharedForTesting();
}
BENCHMARK(BM_DescribeToolboxPageElements)->Unit(benchmark::kMillisecond);

} // namespace
