// A URL opened for a running application, from the open request to the application's open-URLs handler,
// through the session daemon (the application is this process, registered as running).
#include "Clock.h"
#include "NSRunLoop.h"
#include "NSURL.h"
#include "NSWorkspace.h"
#include "PropertyList.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "SocketSessionConnection.h"
#include "TemporaryDirectory.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

// Sets up a bundle on disk that declares the URL scheme, registers this process as that running
// application, then times each open until the handler has counted the URL.
void BM_OpenURLForRunningApplication(benchmark::State& state)
{
    ScopedPlatformHome home;
    SessionDaemon daemon;
    if (!daemon.isRunning()) {
        state.SkipWithError("the session daemon did not start");
        return;
    }
    auto bundle = home.path("Applications/Bench.app");
    std::filesystem::create_directories(bundle + "/Contents");
    // The scheme listed here has to match the one in the URL opened below, and the identifier and
    // name are repeated in registerRunningApplication.
    Dictionary info { { "CFBundleIdentifier", Value("com.example.bench") }, { "CFBundleName", Value("Bench") },
        { "CFBundleURLTypes",
            Value(Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array { Value("bench") }) } }) }) } };
    auto bytes = *PropertyList::encode(Value(info), PropertyList::Format::XML);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the application is registered.
    std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    Session::setCurrent(SocketSessionConnection::connect({ .startDaemon = false }));
    Session::registerRunningApplication("com.example.bench", "Bench", bundle);
    auto workspace = NSWorkspace::sharedWorkspace();
    std::size_t received = 0;
    workspace->setOpenURLsHandler([&](const std::vector<std::shared_ptr<NSURL>>& urls) { received += urls.size(); });
    auto url = NSURL::URLWithString("bench://finderSync?type=5&index=0");
    auto runLoop = NSRunLoop::mainRunLoop();

    std::size_t expected = 0;
    for (auto _ : state) {
        if (!workspace->openURL(*url)) {
            state.SkipWithError("the URL was not opened");
            break;
        }
        ++expected;
        // One runMode call may return after handling other work, so the count is tested again
        // after each call, and each call gets a fresh limit of 5 seconds on the current Clock.
        while (received < expected)
            runLoop->runMode(
                NSDefaultRunLoopMode, Date { Clock::current()->date().timeIntervalSinceReferenceDate + 5 });
    }
    // The handler holds a reference to the local received, so it is removed before this function
    // returns.
    workspace->setOpenURLsHandler(nullptr);
    Session::setCurrent(nullptr);
}

} // namespace

BENCHMARK(BM_OpenURLForRunningApplication)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
