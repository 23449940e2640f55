#include "FIFinderSyncMain.h"

#include "Clock.h"
#include "DispatchQueue.h"
#include "FinderSyncExtensionHost.h"
#include "NSRunLoop.h"
#include "Session.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr double kPluginSessionTimeout = 0.5;
}

int FIFinderSyncMain(int argc, char** argv, const FIFinderSyncFactory& factory)
{
    std::string path;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::printf(
            "Usage: %s --finder-socket <path>\n\nA Finder Sync plug-in: the Finder starts it and serves its menus "
            "over the socket it names ($%s also names it).\n",
            argv[0], kFinderSyncSocketEnvironment);
        return 0;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--finder-socket")
            path = argv[i + 1];
    }
    if (path.empty()) {
        if (auto* value = std::getenv(kFinderSyncSocketEnvironment))
            path = value;
    }
    if (path.empty()) {
        std::fprintf(stderr, "%s: no Finder to serve (--finder-socket <path> or $%s)\n", argc ? argv[0] : "plug-in",
            kFinderSyncSocketEnvironment);
        return 64;
    }
    std::string error;
    auto channel = FinderSyncChannel::connect(path, &error);
    if (!channel) {
        std::fprintf(stderr, "%s: %s\n", argc ? argv[0] : "plug-in", error.c_str());
        return 69;
    }
    // The Finder waits for every menu: a session that does not answer may cost a menu half a second, once
    // (later requests fail at once until it answers again), never the whole right-click.
    Session::setRequestTimeout(kPluginSessionTimeout);
    // Join the session first, so the principal object hears workspace and distributed notifications.
    Session::current();
    auto principal = factory ? factory() : nullptr;
    if (!principal)
        return 70;
    auto host = std::make_shared<FinderSyncExtensionHost>(std::move(channel), principal);
    std::atomic<bool> finderGone { false };
    host->start([&finderGone] {
        finderGone = true;
        // Stopped from inside a run, so a run that had not begun yet cannot miss it.
        DispatchQueue::main()->async([] { NSRunLoop::mainRunLoop()->stop(); });
    });
    auto runLoop = NSRunLoop::mainRunLoop();
    while (!finderGone)
        runLoop->runUntilDate(kDistantFuture);
    host.reset();
    return 0;
}
