// The Finder stand-in asking the application's plug-in for the items menu of two files with 0, 10, 50 and
// 200 other application bundles installed: the median time from the Finder's request to the returned menu
// (as the Finder measures it), beside two floors measured in the same run: the same menu built in this
// process back to back (toInProcessBuild) and the request with no other bundle installed (toNoBundles).
// toBuildAfterPause sets it beside the in-process build made once after a pause as long as a request's
// round trip, as the plug-in makes it: a core that idled between requests builds slower than a hot loop.
// roundTripMs is what the line alone costs on this machine: a request and a reply of the same sizes between
// this process and a child on another core that answers at once, after the same pause (the Finder and its
// plug-in run on different cores, as the scheduler spreads them over idle ones); toBuildAndRoundTrip sets
// the request beside the back-to-back build plus that round trip.
#include "BenchSupport.h"
#include "FinderDriver.h"
#include "NSUserDefaults.h"
#include "RecorderBundle.h"
#include "RightMenu.h"
#include "SessionDaemon.h"
#include "SessionProtocol.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// Keeps the calling thread on one core, and another core for a child, for as long as it lives; both the same
// when only one is allowed.
class TwoCores {
public:
    TwoCores()
    {
        ::sched_getaffinity(0, sizeof(m_allowed), &m_allowed);
        m_own = ::sched_getcpu();
        m_other = m_own;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (cpu != m_own && CPU_ISSET(cpu, &m_allowed)) {
                m_other = cpu;
                break;
            }
        }
        pin(m_own);
    }
    ~TwoCores() { ::sched_setaffinity(0, sizeof(m_allowed), &m_allowed); }
    TwoCores(const TwoCores&) = delete;
    TwoCores& operator=(const TwoCores&) = delete;

    void pinChild() const { pin(m_other); }

private:
    static void pin(int cpu)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        ::sched_setaffinity(0, sizeof(one), &one);
    }

    cpu_set_t m_allowed {};
    int m_own { 0 };
    int m_other { 0 };
};

// Sends `requestBytes` to a child process on another core over a Unix socket pair and waits for its
// `replyBytes`, after a pause each time; the median in ms, 0 when the child cannot be made.
double bareRoundTrip(std::size_t requestBytes, std::size_t replyBytes, std::chrono::microseconds pause)
{
    TwoCores cores;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    // Made before the fork: the child only reads, writes and exits.
    Data request(requestBytes, 'q'), reply(replyBytes, 'r');
    std::vector<char> buffer(64 * 1024);
    auto receive = [&](int fd, std::size_t count) {
        for (std::size_t got = 0; got < count;) {
            auto read = ::recv(fd, buffer.data(), std::min(buffer.size(), count - got), 0);
            if (read <= 0)
                return false;
            got += static_cast<std::size_t>(read);
        }
        return true;
    };
    auto child = ::fork();
    if (child < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return 0;
    }
    if (child == 0) {
        cores.pinChild();
        ::close(ends[0]);
        while (receive(ends[1], requestBytes) && SessionProtocol::writeFramed(ends[1], reply)) { }
        ::_exit(0);
    }
    ::close(ends[1]);
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        std::this_thread::sleep_for(pause);
        auto start = Clock::now();
        if (!SessionProtocol::writeFramed(ends[0], request) || !receive(ends[0], replyBytes))
            break;
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return samples.size() == kSamples ? median(samples) : 0;
}

std::size_t framedSize(const Dictionary& message)
{
    auto bytes = SessionProtocol::frame(message);
    return bytes ? bytes->size() : 0;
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
    Value lastMenu;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            auto result = finder.menu("items");
            auto* elapsed = result.value.find("elapsedMilliseconds");
            if (!result.ok() || !elapsed) {
                state.SkipWithError(("no menu: " + result.error).c_str());
                return;
            }
            samples.push_back(elapsed->toDouble().value_or(0));
            if (auto* menu = result.value.find("menu"))
                lastMenu = *menu;
        }
        state.SetIterationTime(median(samples) / 1000.0);
    }
    auto project = median(samples);
    // The line's own messages: the request as the Finder frames it, the reply around the menu it returned.
    auto requestBytes = framedSize(SessionProtocol::request(1, "menu",
        { { "target", Value(documents) },
            { "selection", Value(Array { Value(documents + "/one.txt"), Value(documents + "/two.txt") }) },
            { "kind", Value(std::int64_t(1)) } }));
    auto replyBytes = framedSize(SessionProtocol::reply(1, Value(Dictionary { { "menu", lastMenu } }), ""));
    auto roundTrip = bareRoundTrip(requestBytes, replyBytes, std::chrono::microseconds(500));
    if (state.range(0) == 0)
        noBundlesMedian() = project;
    state.counters["medianMs"] = project;
    state.counters["inProcessBuildMs"] = floor.backToBack;
    state.counters["toInProcessBuild"] = floor.backToBack > 0 ? project / floor.backToBack : 0;
    state.counters["toBuildAfterPause"] = floor.afterPause > 0 ? project / floor.afterPause : 0;
    state.counters["roundTripMs"] = roundTrip;
    state.counters["toBuildAndRoundTrip"] = roundTrip > 0 ? project / (floor.backToBack + roundTrip) : 0;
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
