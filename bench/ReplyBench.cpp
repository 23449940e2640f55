// The plug-in's reply with a menu of 10 to 1000 entries (every tenth entry with a submenu of ten): building
// the menu, and describing and framing it as the reply the Finder receives, the way the plug-in's host does
// (encodeUs). Each size prints the encoding's ratio to the build (toBuild) and its cost per item
// (encodeNsPerItem), so growth with size shows, and the general way through a value tree (valueTreeUs).
// ReplyDecode is the Finder's side: parsing the framed reply of the plug-in's default menu for two files (0) and
// of a 200-entry menu back into a value tree (decodeUs, decodeNsPerObject), beside a deep copy of the same tree
// (floorUs: the allocations and copies any decoder makes) and its ratio to it (toCopy).
#include "BenchSupport.h"
#include "FinderSyncExtensionHost.h"
#include "MenuDescription.h"
#include "NSMenu.h"
#include "NSMenuItem.h"
#include "RightMenu.h"
#include "SessionProtocol.h"
#include "TemporaryDirectory.h"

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
    auto build = BenchSupport::median(builds), encode = BenchSupport::median(encodes);
    state.counters["buildUs"] = build;
    state.counters["encodeUs"] = encode;
    state.counters["toBuild"] = encode / build;
    state.counters["encodeNsPerItem"] = encode * 1000 / static_cast<double>(entries + entries / 10 * 10);
    state.counters["valueTreeUs"] = BenchSupport::median(valueTrees);
}
BENCHMARK(MenuReply)->Arg(10)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The plug-in's menu for two files with the default settings, built on an in-process session.
std::shared_ptr<NSMenu> defaultMenu()
{
    ScopedPlatformHome home;
    TemporaryDirectory files;
    BenchSupport::InProcessPlugin plugin;
    std::vector<std::shared_ptr<NSURL>> selection;
    for (auto name : { "notes.txt", "photo.png" })
        selection.push_back(NSURL::fileURLWithPath(files.writeFile(name, "contents")));
    return RightMenu::shared()->menuForSelectedFileUrls(selection, true, false, -1, nullptr);
}

void ReplyDecode(benchmark::State& state)
{
    auto target = makeObject<Target>();
    auto menu = state.range(0) == 0 ? defaultMenu() : buildMenu(state.range(0), target);
    auto framed = menu ? FinderSyncExtensionHost::framedMenuReply(1, *menu) : std::nullopt;
    if (!framed) {
        state.SkipWithError("the menu could not be written");
        return;
    }
    // The object count of the binary property list, from its trailer.
    std::uint64_t objects = 0;
    for (std::size_t i = framed->size() - 24; i < framed->size() - 16; ++i)
        objects = objects << 8 | (*framed)[i];
    std::vector<double> decodes, copies;
    for (auto _ : state) {
        auto start = Clock::now();
        auto parsed = SessionProtocol::parse(framed->data(), framed->size());
        auto decoded = Clock::now();
        if (parsed.status != SessionProtocol::ParseStatus::Message) {
            state.SkipWithError("the reply did not parse");
            return;
        }
        Value tree(std::move(parsed.message));
        auto copyStart = Clock::now();
        auto copy = BenchSupport::deepCopy(tree);
        auto copied = Clock::now();
        benchmark::DoNotOptimize(copy);
        decodes.push_back(std::chrono::duration<double, std::micro>(decoded - start).count());
        copies.push_back(std::chrono::duration<double, std::micro>(copied - copyStart).count());
        state.SetIterationTime(decodes.back() / 1e6);
    }
    auto decode = BenchSupport::median(decodes), floor = BenchSupport::median(copies);
    state.counters["bytes"] = static_cast<double>(framed->size());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["decodeUs"] = decode;
    state.counters["floorUs"] = floor;
    state.counters["toCopy"] = decode / floor;
    state.counters["decodeNsPerObject"] = decode * 1000 / static_cast<double>(objects);
}
BENCHMARK(ReplyDecode)->Arg(0)->Arg(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
