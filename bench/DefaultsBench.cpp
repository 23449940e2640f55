// Reading and writing the settings record "config" in an application group's defaults, as the extension
// (one read per menu) and the application (one write per change) do. ReadConfigAgainstSharedRead sets the typed
// read dictionaryForKey beside the read that hands out the stored value itself (the floor) and beside a deep
// copy of the record (what every read cost while values did not share their contents).
#include "BenchSupport.h"
#include "GroupContainer.h"
#include "NSUserDefaults.h"
#include "TemporaryDirectory.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

constexpr const char* kGroup = "group.com.example.bench";

// Builds a record of 26 top-level keys: five lists, two numbers and 19 flags. The read benchmarks
// reject a result with fewer than 20 keys, so keep the count above that when changing the record.
Dictionary settingsRecord()
{
    Array toolbox;
    // The remainders vary the entries without randomness, so each run stores the same data. Index
    // 9, for example, gives type 2, subType 9, enable false and selectOptionIndex 1.
    for (int index = 0; index < 60; ++index) {
        Dictionary tool;
        tool["type"] = Value(index % 7);
        tool["subType"] = Value(index);
        tool["enable"] = Value(index % 3 != 0);
        tool["name"] = Value("Tool number " + std::to_string(index));
        tool["icon"] = Value("toolbox_icon_" + std::to_string(index));
        tool["selectOptionIndex"] = Value(index % 4);
        toolbox.emplace_back(std::move(tool));
    }
    Array folders;
    for (int index = 0; index < 5; ++index) {
        Dictionary folder;
        folder["path"] = Value("/Users/me/Folder " + std::to_string(index));
        folder["name"] = Value("Folder " + std::to_string(index));
        folder["enable"] = Value(true);
        folders.emplace_back(std::move(folder));
    }
    Array newFiles;
    for (std::string extension : { "txt", "md", "docx", "xlsx", "pptx", "json", "py", "sh" }) {
        Dictionary entry;
        entry["ext"] = Value(extension);
        entry["name"] = Value("New " + extension);
        entry["icon"] = Value("icon_" + extension);
        entry["enable"] = Value(true);
        newFiles.emplace_back(std::move(entry));
    }

    Dictionary config;
    config["toolboxList"] = Value(toolbox);
    config["newFileList"] = Value(newFiles);
    // The same folders fill two lists, so the array is copied here and must not be moved from.
    config["sendFileToDirList"] = Value(folders);
    config["commonDirList"] = Value(folders);
    config["fileIconList"] = Value(Array {});
    config["languageType"] = Value(0);
    config["iCloudMenuModifer"] = Value(131072);
    for (int flag = 0; flag < 19; ++flag)
        config["shouldFlag" + std::to_string(flag)] = Value(flag % 2 == 0);
    return config;
}

struct Environment {
    // Members are initialised before this body runs, so home is in place and config is filled by
    // the time the suite is written. The group is registered before the suite is opened under its
    // name.
    Environment()
    {
        NSUserDefaults::registerApplicationGroupForTesting(kGroup);
        auto suite = NSUserDefaults::initWithSuiteName(kGroup);
        suite->setObject(Value(config), "config");
        suite->synchronize();
    }
    ScopedPlatformHome home;
    Dictionary config = settingsRecord();
};

Environment& environment()
{
    // Built on the first call and then shared by the benchmarks, whatever order or filter they run
    // with. Each one calls environment() ahead of its loop, which keeps the setup out of the
    // measured time.
    static Environment shared;
    return shared;
}

void BM_ReadConfigThroughAFreshSuite(benchmark::State& state)
{
    environment();
    for (auto _ : state) {
        // Opening the suite is part of the measured cost, since each iteration stands for one menu
        // with its own suite object.
        auto suite = NSUserDefaults::initWithSuiteName(kGroup);
        auto config = suite->dictionaryForKey("config");
        if (!config || config->size() < 20)
            state.SkipWithError("config was not read");
        benchmark::DoNotOptimize(config);
    }
}
BENCHMARK(BM_ReadConfigThroughAFreshSuite)->Unit(benchmark::kMicrosecond);

// The same after another process replaced the file: every read loads and decodes it again.
void BM_ReadConfigAfterTheFileChanged(benchmark::State& state)
{
    // This has to come before the path is built: it registers the group that the container lookup
    // is asked for, and it writes the record whose file is touched below.
    environment();
    auto file = *containerPathForApplicationGroup(kGroup) + "/Library/Preferences/" + kGroup + ".plist";
    for (auto _ : state) {
        // Only the touch is left out of the timing; opening the suite and reading the record are
        // measured.
        state.PauseTiming();
        ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0); // a new modification time: a different file identity
        state.ResumeTiming();
        auto suite = NSUserDefaults::initWithSuiteName(kGroup);
        auto config = suite->dictionaryForKey("config");
        if (!config || config->size() < 20)
            state.SkipWithError("config was not read");
        benchmark::DoNotOptimize(config);
    }
}
BENCHMARK(BM_ReadConfigAfterTheFileChanged)->Unit(benchmark::kMicrosecond);

// The median microseconds of `samples` runs of the operation.
template <typename Operation> double medianMicroseconds(Operation operation, int samples = 2000)
{
    // Each run is timed on its own, so the result can be a median, which a few slow runs hardly
    // move: of 2000 sorted samples it is the one at index 1000. Both clock readings fall within a
    // sample, which adds a small constant to very short operations.
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        auto start = std::chrono::steady_clock::now();
        operation();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return BenchSupport::median(std::move(times));
}

void ReadConfigAgainstSharedRead(benchmark::State& state)
{
    environment();
    auto suite = NSUserDefaults::initWithSuiteName(kGroup);
    // Checked once up front, because the timed lambdas don't look at their results and the record
    // is dereferenced for the deep copy.
    if (!suite->dictionaryForKey("config")) {
        state.SkipWithError("config was not read");
        return;
    }
    double typed = 0;
    double shared = 0;
    double deep = 0;
    for (auto _ : state) {
        typed = medianMicroseconds([&] { benchmark::DoNotOptimize(suite->dictionaryForKey("config")); });
        shared = medianMicroseconds([&] { benchmark::DoNotOptimize(suite->sharedObjectForKey("config")); });
        // Fetched outside the lambda so that the deep figure covers the copying alone, not the
        // read.
        auto stored = suite->sharedObjectForKey("config");
        deep = medianMicroseconds([&] { benchmark::DoNotOptimize(BenchSupport::deepCopy(*stored)); });
    }
    state.counters["dictionaryForKeyUs"] = typed;
    state.counters["sharedReadUs"] = shared;
    state.counters["deepCopyUs"] = deep;
    // How many times the floor a typed read costs: 3 µs against 2 µs gives 1.5. A shared median of
    // 0 reports 0 instead of dividing by it.
    state.counters["toSharedRead"] = shared > 0 ? typed / shared : 0;
}
// One iteration already holds three series of 2000 runs. More would overwrite the medians and
// report just the last set, so read the counters, not the benchmark's own time.
BENCHMARK(ReadConfigAgainstSharedRead)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WriteConfigAndSynchronize(benchmark::State& state)
{
    auto& shared = environment();
    auto suite = NSUserDefaults::initWithSuiteName(kGroup);
    // A private copy, so the changes below leave the environment's record as it was built.
    auto config = shared.config;
    int64_t generation = 0;
    for (auto _ : state) {
        // The number runs 1, 2, up to 9, then 0 and round again, so each write differs from the
        // one before it and is never a store of an unchanged record.
        config.insert_or_assign("languageType", Value(++generation % 10));
        suite->setObject(Value(config), "config");
        // Synchronizing inside the loop makes the measured time that of a complete settings
        // change, not just of setting the object.
        if (!suite->synchronize())
            state.SkipWithError("synchronize failed");
    }
}
BENCHMARK(BM_WriteConfigAndSynchronize)->Unit(benchmark::kMicrosecond);

} // namespace
