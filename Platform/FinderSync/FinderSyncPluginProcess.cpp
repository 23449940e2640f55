/*
 * Launches a plug-in executable and ties its lifetime to a channel. `start` listens on a fresh
 * socket, passes the path to the child, and polls until that child connects, quits or runs out of
 * time. From then on the channel carries requests and events, and its closing triggers reaping on
 * the reader thread, which records how the process ended. The task is shared between that thread
 * and the owner under `m_taskMutex`. Destruction closes the line first and kills the child only if
 * it doesn't leave by itself.
 */
#include "FinderSyncPluginProcess.h"

#include "FIFinderSyncMain.h"
#include "NSTask.h"
#include "PlatformPaths.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Lives for the length of `start`. Closing the listening socket and removing its path doesn't
// disturb a connection that was already accepted.
struct Listener {
    int fd { -1 };
    std::string path;
    ~Listener()
    {
        if (fd >= 0)
            ::close(fd);
        if (!path.empty())
            ::unlink(path.c_str());
    }
};

// `error` must not be null here; `start` substitutes a local string when its caller passed none.
bool listenAt(Listener& listener, std::string* error)
{
    static std::atomic<unsigned> counter { 0 };
    auto trusted = PlatformPaths::trustedRuntimeDirectory(error);
    if (!trusted)
        return false;
    auto folder = *trusted;
    // The process id separates Finder processes and the counter separates launches within one:
    // process 4200 uses findersync-4200-0.sock, then findersync-4200-1.sock.
    auto path = folder + "/findersync-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".sock";
    sockaddr_un address {};
    if (path.size() >= sizeof(address.sun_path)) {
        *error = "the runtime folder's path is too long for a socket: " + folder;
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    listener.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::unlink(path.c_str());
    // The mask applies while `bind` creates the socket file: 0777 without 0177 leaves 0600, so
    // only the owner can connect. It is process-wide, hence restored straight after.
    auto mask = ::umask(0177);
    bool bound = listener.fd >= 0 && ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(mask);
    if (!bound || ::listen(listener.fd, 4) != 0) {
        *error = std::string("cannot listen at ") + path + ": " + std::strerror(errno);
        return false;
    }
    listener.path = path;
    return true;
}

} // namespace

FinderSyncPluginProcess::FinderSyncPluginProcess(
    std::string executable, std::shared_ptr<NSTask> task, std::unique_ptr<FinderSyncChannel> channel)
    : m_executable(std::move(executable))
    , m_task(std::move(task))
    , m_channel(std::move(channel))
{
}

std::unique_ptr<FinderSyncPluginProcess> FinderSyncPluginProcess::start(const std::string& executable,
    EventHandler events, std::function<void()> closed, std::string* error, double timeout)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    if (::access(executable.c_str(), X_OK) != 0) {
        *error = "the plug-in " + executable + " is not an executable";
        return nullptr;
    }
    Listener listener;
    if (!listenAt(listener, error))
        return nullptr;
    auto task = makeObject<NSTask>();
    task->setLaunchPath(executable);
    task->setArguments({ "--finder-socket", listener.path });
    // The Finder's own output is its command replies; the plug-in keeps its standard error only.
    task->setStandardInput(NSTaskStream::nullDevice());
    task->setStandardOutput(NSTaskStream::nullDevice());
    NSError launchError;
    if (!task->run(&launchError)) {
        *error = "cannot start the plug-in " + executable;
        return nullptr;
    }
    // The steady clock keeps the timeout right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !task->isRunning()) {
            *error = task->isRunning() ? "the plug-in " + executable + " did not connect"
                                       : "the plug-in " + executable + " quit before it connected";
            if (task->isRunning())
                ::kill(task->processIdentifier(), SIGKILL);
            return nullptr;
        }
        pollfd poller { listener.fd, POLLIN, 0 };
        // Each wait is capped at 50 ms so that a child that quits early is noticed soon, not at
        // the deadline. With 20 ms left, the wait is 20 ms.
        if (::poll(&poller, 1, static_cast<int>(std::min<long>(left.count(), 50))) <= 0)
            continue;
        int fd = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Only the child started here may serve as the plug-in.
        auto credentials = FinderSyncChannel::peerCredentials(fd);
        // A stranger's connection is dropped and the wait goes on against the same deadline, so it
        // neither fails the launch nor extends it.
        if (!credentials || credentials->first != task->processIdentifier() || credentials->second != ::getuid()) {
            ::close(fd);
            continue;
        }
        auto process = std::make_unique<FinderSyncPluginProcess>(
            executable, std::move(task), std::make_unique<FinderSyncChannel>(fd));
        // The reader thread ends before the process object goes, so it may hold the raw pointer.
        process->m_channel->start({ .request = nullptr,
            .event = std::move(events),
            .closed = [raw = process.get(), closed = std::move(closed)] {
                // Reaping comes before the caller's handler, so `howItEnded` normally has its text
                // by the time that handler runs.
                raw->reapAfterClose();
                if (closed)
                    closed();
            } });
        return process;
    }
}

// A plug-in that crashed or quit is reaped as soon as its line closes, so it never lingers as a zombie.
void FinderSyncPluginProcess::reapAfterClose()
{
    // Held for the whole wait, at most about 2 seconds (200 rounds of 10 ms), during which
    // `howItEnded` blocks. A process still running after that leaves `m_ended` empty.
    std::lock_guard lock(m_taskMutex);
    for (int i = 0; i < 200 && m_task->isRunning(); ++i)
        ::poll(nullptr, 0, 10);
    if (!m_task->isRunning())
        m_ended = m_task->terminationReason() == NSTaskTerminationReason::UncaughtSignal
            ? "ended by signal " + std::to_string(m_task->terminationStatus())
            : "exited with status " + std::to_string(m_task->terminationStatus());
}

std::string FinderSyncPluginProcess::howItEnded() const
{
    std::lock_guard lock(m_taskMutex);
    return m_ended;
}

FinderSyncPluginProcess::~FinderSyncPluginProcess()
{
    // Must come before the lock: destroying the channel joins the reader thread, which may be in
    // `reapAfterClose` wanting the same mutex, and the two would wait for each other.
    m_channel.reset();
    std::lock_guard lock(m_taskMutex);
    // The plug-in ends when its line closes; one that does not is stopped.
    for (int i = 0; i < 100 && m_task->isRunning(); ++i)
        ::poll(nullptr, 0, 10);
    // Reached after about a second of grace. SIGKILL can't be caught or ignored, so the wait that
    // follows is expected to end and collects the child.
    if (m_task->isRunning()) {
        ::kill(m_task->processIdentifier(), SIGKILL);
        m_task->waitUntilExit();
    }
}

pid_t FinderSyncPluginProcess::pid() const { return m_task->processIdentifier(); }

// Blocks for up to `timeout` seconds. It must not be called from the event or closed handlers,
// which run on the thread that would have to read the reply.
SessionResult FinderSyncPluginProcess::request(const std::string& op, const Dictionary& arguments, double timeout)
{
    return m_channel->request(op, arguments, timeout);
}
