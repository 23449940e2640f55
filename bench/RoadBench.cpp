// The whole road through the real executables: a click in the Finder stand-in on the toolbox's "Copy Path"
// until the text is on the pasteboard, which the application writes when its dispatch has run the tool.
// ClickWithApplicationRunning measures it with the application already running, and in the same run its floor:
// parsing the hand-off URL, one atomic (synced) write of a selection into a copy of the group suite's file, and
// the click's five process hops (the Finder's command, the Finder to the plug-in, the plug-in's URL to the
// session, the session to the application, the application's pasteboard write), each costed as one round
// trip to the session; it prints medianMs, floorMs and toFloor. ClickFromColdStart quits the application
// before every click, so the session launches it with the hand-off URL. ColdStartAgainstLinkedSet counts the
// shared objects that the application, the plug-in, the Finder stand-in and the session daemon map, and sets
// the cold-start click beside a program that does nothing but load the application's set.
#include "BenchSupport.h"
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
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>

namespace {

using BenchSupport::median;
using Clock = std::chrono::steady_clock;

constexpr const char* kBundleIdentifier = CLICKORA_BUNDLE_IDENTIFIER;
constexpr int kClickHops = 5;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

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

// One click with the application quit first (outside the timed part), as the iteration's time; false, with
// the benchmark's error set, when the click had no effect.
bool timeColdClick(benchmark::State& state, Road& road, std::vector<double>* milliseconds = nullptr)
{
    state.PauseTiming();
    road.quitApplication();
    state.ResumeTiming();
    auto seconds = road.clickCopyPath();
    if (seconds < 0) {
        state.SkipWithError("the click had no effect");
        return false;
    }
    if (milliseconds)
        milliseconds->push_back(seconds * 1000);
    state.SetIterationTime(seconds);
    return true;
}

void ClickFromColdStart(benchmark::State& state)
{
    Road road;
    if (!road.start()) {
        state.SkipWithError("the road did not start");
        return;
    }
    for (auto _ : state) {
        if (!timeColdClick(state, road))
            return;
    }
}
BENCHMARK(ClickFromColdStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The distinct shared objects in a running process's maps (the dynamic loader included): files named *.so or
// *.so.<version>.
std::set<std::string> sharedObjectsOf(pid_t pid)
{
    std::set<std::string> objects;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        auto path = line.substr(slash);
        auto name = std::filesystem::path(path).filename().string();
        auto suffix = name.find(".so");
        if (suffix != std::string::npos
            && (suffix + 3 == name.size() || (name[suffix + 3] == '.' && std::isdigit(name[suffix + 4]))))
            objects.insert(path);
    }
    return objects;
}

// Runs the do-nothing program with the objects preloaded: the milliseconds until it ended, or a negative value
// when it failed. With `count`, the number of shared objects it mapped goes there.
double runLinkFloor(const std::set<std::string>& objects, int* count = nullptr)
{
    std::string preload;
    for (auto& object : objects) {
        if (object.find("/ld-linux") != std::string::npos)
            continue;
        preload += (preload.empty() ? "" : ":") + object;
    }
    std::string variable = "LD_PRELOAD=" + preload;
    char* envp[] = { variable.data(), nullptr };
    std::string program = LINK_FLOOR_PATH;
    std::string option = "--count";
    char* argv[] = { program.data(), count ? option.data() : nullptr, nullptr };
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    auto start = Clock::now();
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    int status = 0;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char output[32] = {};
    auto length = read(ends[0], output, sizeof output - 1);
    close(ends[0]);
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    if (count)
        *count = length > 0 ? std::atoi(output) : -1;
    return elapsed;
}

void ColdStartAgainstLinkedSet(benchmark::State& state)
{
    Road road;
    if (!road.start() || road.clickCopyPath() < 0) {
        state.SkipWithError("the road did not start");
        return;
    }
    auto applications = NSRunningApplication::runningApplicationsWithBundleIdentifier(kBundleIdentifier);
    if (applications.empty()) {
        state.SkipWithError("the application is not running");
        return;
    }
    const std::pair<const char*, pid_t> processes[] = {
        { "application", applications.front()->processIdentifier() },
        { "plugin", road.finder->pluginPid() },
        { "finder", road.finder->pid() },
        { "daemon", road.daemon.pid() },
    };
    double floor = 0;
    for (auto& [name, pid] : processes) {
        // The set once it stopped growing (the application loads the HTTP module for its update check).
        auto objects = sharedObjectsOf(pid);
        for (int wait = 0; wait < 20; ++wait) {
            poll(nullptr, 0, 300);
            auto later = sharedObjectsOf(pid);
            if (later == objects)
                break;
            objects = std::move(later);
        }
        int floorCount = -1;
        if (objects.empty() || runLinkFloor(objects, &floorCount) < 0 || floorCount != int(objects.size())) {
            state.SkipWithError((std::string("the do-nothing program does not map the set of the ") + name + ": "
                + std::to_string(floorCount) + " of " + std::to_string(objects.size()))
                                    .c_str());
            return;
        }
        std::vector<double> starts;
        for (int i = 0; i < 20; ++i)
            starts.push_back(runLinkFloor(objects));
        state.counters[std::string(name) + "Objects"] = double(objects.size());
        state.counters[std::string(name) + "SetStartMs"] = median(starts);
        if (floor == 0)
            floor = median(starts);
    }

    std::vector<double> clicks;
    for (auto _ : state) {
        if (!timeColdClick(state, road, &clicks))
            return;
    }
    state.counters["coldClickMs"] = median(clicks);
    state.counters["toApplicationSet"] = floor > 0 ? median(clicks) / floor : 0;
}
BENCHMARK(ColdStartAgainstLinkedSet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
