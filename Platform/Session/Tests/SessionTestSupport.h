/*
 * Shared fixtures for session tests: a thread-safe record of received events, a polling wait, a
 * writer of app bundles on disk, and two backends that supply connections. Both backends offer
 * `connect()`, `home()` and `isInProcess`, so one templated test can run against either. Time can
 * be moved by hand only in the in-process one; tests against the daemon wait in real time.
 */
#pragma once

#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "PropertyList.h"
#include "SessionDaemon.h"
#include "SocketSessionConnection.h"
#include "TemporaryDirectory.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <vector>

// Everything a connection received, safe to read while the reader thread adds to it.
class EventLog {
public:
    struct Entry {
        std::string event;
        Dictionary payload;
    };

    // The returned handler captures `this`, so the log must outlive every connection that may
    // still call it.
    SessionConnection::EventHandler handler()
    {
        return [this](const std::string& event, const Dictionary& payload) {
            std::lock_guard lock(m_mutex);
            m_entries.push_back({ event, payload });
            m_changed.notify_all();
        };
    }
    // Waits (boundedly) until `count` events of the kind have arrived; returns them all.
    std::vector<Entry> waitFor(const std::string& event, std::size_t count = 1)
    {
        std::unique_lock lock(m_mutex);
        // The predicate runs with the lock held. On timeout the result is ignored and whatever has
        // arrived is returned, possibly fewer than `count`, so callers should check the size
        // before indexing.
        m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return matching(event).size() >= count; });
        return matching(event);
    }
    std::vector<Entry> entries(const std::string& event)
    {
        std::lock_guard lock(m_mutex);
        return matching(event);
    }

private:
    // Takes no lock itself: callers must already hold `m_mutex`, which is not recursive. Entries
    // are copied out, so the result stays valid after the lock is released and more events arrive.
    std::vector<Entry> matching(const std::string& event) const
    {
        std::vector<Entry> found;
        for (auto& entry : m_entries) {
            if (entry.event == event)
                found.push_back(entry);
        }
        return found;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
};

// Polls a condition about real processes until it holds or a deadline passes.
template <typename Condition> bool eventually(Condition condition, double seconds = 5)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so it runs at least once even with `seconds` at
    // 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // With no descriptors, `poll` is just a sleep of 2 ms between attempts.
        poll(nullptr, 0, 2);
    }
    return true;
}

struct BundleOptions {
    std::string name;
    std::string identifier;
    std::vector<std::string> schemes;
    std::string executable;
    std::string version { "1.0" };
    std::string folder { "Applications" };
};

// Writes <folder>/<name>.app/Contents/Info.plist into the platform home; returns the bundle path.
inline std::string writeBundle(const ScopedPlatformHome& home, const BundleOptions& options)
{
    Dictionary info { { "CFBundleIdentifier", Value(options.identifier) }, { "CFBundleName", Value(options.name) },
        { "CFBundleShortVersionString", Value(options.version) } };
    // An empty executable or scheme list leaves its key out altogether instead of writing an empty
    // value.
    if (!options.executable.empty())
        info["CFBundleExecutable"] = Value(options.executable);
    if (!options.schemes.empty()) {
        Array schemes;
        for (auto& scheme : options.schemes)
            schemes.push_back(Value(scheme));
        info["CFBundleURLTypes"] = Value(Array { Value(Dictionary { { "CFBundleURLSchemes", Value(schemes) } }) });
    }
    auto bytes = *PropertyList::encode(Value(info), PropertyList::Format::XML);
    // With the default folder, a name of "Notes" gives "Applications/Notes.app", relative to the
    // home.
    auto bundle = options.folder + "/" + options.name + ".app";
    std::string plist(bytes.begin(), bytes.end());
    auto path = home.path(bundle + "/Contents/Info.plist");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of this statement, so the plist is fully written
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << plist;
    return home.path(bundle);
}

// The session run in this process, on a clock the test moves.
class InProcessBackend {
public:
    static constexpr bool isInProcess = true;
    std::shared_ptr<SessionConnection> connect() { return m_session->connect(); }
    void advance(double seconds)
    {
        // The clock moves before the tick, so work due within the step is seen as due: from 1000,
        // `advance(5)` ticks at 1005.
        m_now += seconds;
        m_session->tick();
    }
    InProcessSession& session() { return *m_session; }
    ScopedPlatformHome& home() { return m_home; }

private:
    // Declaration order matters: the home is set up before the session and destroyed after it, and
    // `m_now` has its value before the session's clock can read it.
    ScopedPlatformHome m_home;
    double m_now { 1000 };
    std::shared_ptr<InProcessSession> m_session { InProcessSession::create([this] { return m_now; }) };
};

// The session run by a daemon of the test's own, in a temporary runtime folder.
class DaemonBackend {
public:
    static constexpr bool isInProcess = false;
    std::shared_ptr<SessionConnection> connect() { return SocketSessionConnection::connect({ .startDaemon = false }); }
    ScopedPlatformHome& home() { return m_home; }
    SessionDaemon& daemon() { return m_daemon; }

private:
    // Declared before the daemon so that the home exists when the daemon is constructed and is
    // removed only after the daemon is destroyed.
    ScopedPlatformHome m_home;
    SessionDaemon m_daemon;
};
