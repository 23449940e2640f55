// The plug-in's reply with a menu of 10 to 1000 entries (every tenth entry with a submenu of ten): building
// the menu, and describing and framing it as the reply the Finder receives, the way the plug-in's host does
// (encodeUs). Each size prints the encoding's ratio to the build (toBuild) and its cost per item
// (encodeNsPerItem), so growth with size shows, and the general way through a value tree (valueTreeUs).
#include "FinderSyncExtensionHost.h"
#include "MenuDescription.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "SessionProtocol.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Target : public NSObject { };

std::shared_ptr<NSMenu> buildMenu(std::int64_t entries, const std::shared_ptr<Target>& target)
{
    auto menu = makeObject<NSMenu>("");
    for (std::int64_t i = 0; i < entries; ++i) {
        auto item = menu->addItemWithTitle("Entry " + std::to_string(i), "toolbox:");
        item->setTarget(target);
        item->setTag(static_cast<long>(i));
        if (i % 10 == 0) {
            auto submenu = makeObject<NSMenu>("");
            for (int j = 0; j < 10; ++j)
                submenu->addItemWithTitle("Choice " + std::to_string(j), "copyFileTo:")->setTarget(target);
            item->setSubmenu(submenu);
        }
    }
    return menu;
}

double medianMicroseconds(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void MenuReply(benchmark::State& state)
{
    auto target = makeObject<Target>();
    auto entries = state.range(0);
    std::vector<double> builds, encodes, valueTrees;
    for (auto _ : state) {
        auto start = Clock::now();
        auto menu = buildMenu(entries, target);
        auto built = Clock::now();
        auto framed = FinderSyncExtensionHost::framedMenuReply(1, *menu);
        auto encoded = Clock::now();
        benchmark::DoNotOptimize(framed);
        if (!framed) {
            state.SkipWithError("the menu could not be written");
            return;
        }
        builds.push_back(std::chrono::duration<double, std::micro>(built - start).count());
        encodes.push_back(std::chrono::duration<double, std::micro>(encoded - built).count());
        state.SetIterationTime(encodes.back() / 1e6);
    }
    // The general way, after the timed runs so that it disturbs none of them.
    auto menu = buildMenu(entries, target);
    for (int run = 0; run < 21; ++run) {
        auto start = Clock::now();
        Dictionary result;
        result.emplace("menu", describeMenu(*menu));
        auto general = SessionProtocol::frame(SessionProtocol::reply(1, Value(std::move(result)), ""));
        benchmark::DoNotOptimize(general);
        valueTrees.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    auto build = medianMicroseconds(builds), encode = medianMicroseconds(encodes);
    state.counters["buildUs"] = build;
    state.counters["encodeUs"] = encode;
    state.counters["toBuild"] = encode / build;
    state.counters["encodeNsPerItem"] = encode * 1000 / static_cast<double>(entries + entries / 10 * 10);
    state.counters["valueTreeUs"] = medianMicroseconds(valueTrees);
}
BENCHMARK(MenuReply)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
