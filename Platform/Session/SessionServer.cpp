/*
 * Serves the session from a single poll loop that owns the listening socket, a wake-up eventfd and
 * an input and an output buffer for each connection. Received bytes are cut into messages and run
 * on the SessionState, whose replies and events collect in the output buffers until the end of the
 * pass, when they are flushed. `start` has to succeed before `run`, which otherwise returns 1 at
 * once. Signal handlers only write to the eventfd (and set the stop flag); the work itself is done
 * by the loop. Closing a client is deferred in the same way: methods set m_closed, and the end of
 * the pass disconnects and erases it.
 */
#include "SessionServer.h"

#include "PlatformPaths.h"
#include "SessionProtocol.h"
#include "SystemLog.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A client whose unsent bytes pass this is not reading; it is dropped rather than growing without bound.
constexpr std::size_t kMaximumPendingOutput = 64 * 1024 * 1024;
// Caps the poll timeout as well as spacing the keepSocket checks, so an idle daemon still wakes in
// time for them.
constexpr int kSocketCheckMilliseconds = 1000;

// Seconds on the steady clock, so setting the wall clock moves no deadline. The state gets this
// same function, which is what lets `run` compare nextDeadline with it.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// nullopt on any stat failure, not just a missing file: callers then treat the path as one that no
// longer leads to their file.
std::optional<ino_t> inodeOf(const std::string& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_ino;
}

} // namespace

// One accepted connection: its credentials, its buffers, and its place in the state.
class SessionServer::Client : public SessionPeer {
public:
    Client(int fd, pid_t pid, uid_t uid)
        : m_fd(fd)
        , m_pid(pid)
        , m_uid(uid)
    {
    }
    // The client owns its descriptor, so erasing it from m_clients is what ends the connection.
    // The state must have been told to disconnect first, since it keeps a pointer to this object.
    ~Client() override { close(m_fd); }

    pid_t pid() const override { return m_pid; }
    uid_t uid() const override { return m_uid; }
    // Only queues; nothing reaches the socket before `flush`, so the state may call this in the
    // middle of an operation.
    void sendEvent(const std::string& event, const Dictionary& payload) override
    {
        queue(SessionProtocol::event(event, payload));
    }
    void queue(const Dictionary& message)
    {
        if (m_closed)
            return;
        auto bytes = SessionProtocol::frame(message);
        if (!bytes) {
            NSLog(fmt::format("platform-session: dropped an unencodable message for pid {}", m_pid));
            // A reply that cannot be sent still answers, so the caller does not wait in vain.
            if (auto identifier = message.find("id"); identifier != message.end())
                bytes = SessionProtocol::frame(
                    SessionProtocol::reply(identifier->second.toUInt64().value_or(0), Value(), "replyTooLarge"));
            // An event has no id and so gets no substitute; it is simply lost.
            if (!bytes)
                return;
        }
        m_output.insert(m_output.end(), bytes->begin(), bytes->end());
        // Checked after appending, so the message that crosses the limit is still in the buffer.
        // 64 MiB is room for about four messages of the 16 MiB maximum.
        if (m_output.size() > kMaximumPendingOutput) {
            NSLog(fmt::format("platform-session: pid {} does not read its messages; closing", m_pid));
            // Only the flag is set, because the state may be walking its peers at this moment;
            // erasing the client here would destroy an object in use.
            m_closed = true;
        }
    }

    int m_fd;
    pid_t m_pid;
    uid_t m_uid;
    // The number SessionState::connect gave out. It needs the finished object first, so this is 0
    // until `accept` fills it in.
    std::uint64_t m_connection { 0 };
    // Between calls of readFrom this holds no more than the beginning of a message whose rest has
    // not arrived.
    std::vector<std::uint8_t> m_input;
    // Framed bytes the kernel has not taken yet; while there are some, `run` also polls for
    // POLLOUT.
    std::vector<std::uint8_t> m_output;
    bool m_closed { false };
};

SessionServer::SessionServer()
{
    // Signal 0 only tests for the process: EPERM means it exists under another user and counts as
    // alive. An ended child that has not been reaped also passes this test, so reapChildren is
    // what makes it count as gone.
    m_state = std::make_unique<SessionState>(SessionState::Options {
        .now = now,
        .processAlive = [](pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; },
        .launcher = [this](const LaunchRequest& request) { return spawn(request); },
        .terminate = [](pid_t pid) { kill(pid, SIGTERM); },
    });
    // Non-blocking, so neither the write in a signal handler nor the read in the loop can hang.
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SessionServer::~SessionServer()
{
    // Before the clients are destroyed, because the state holds plain pointers to them.
    for (auto& [fd, client] : m_clients)
        m_state->disconnect(client->m_connection);
    m_clients.clear();
    if (m_listener >= 0) {
        close(m_listener);
        // Another daemon may have put its own socket at this path meanwhile; only the one made
        // here is removed.
        if (m_socketInode && inodeOf(m_socketPath) == m_socketInode)
            unlink(m_socketPath.c_str());
    }
    // Closing the descriptor gives up the lock. It comes after the unlink, as an instance that got
    // the lock earlier could bind its socket between the check and the removal.
    if (m_lock >= 0)
        close(m_lock);
    if (m_wake >= 0)
        close(m_wake);
}

bool SessionServer::start() { return takeSocket(); }

// Takes the folder's lock (keeping the one it holds when that is still the folder's) and listens on a new
// socket there.
bool SessionServer::takeSocket()
{
    std::string error;
    auto trusted = PlatformPaths::trustedRuntimeDirectory(&error);
    if (!trusted) {
        NSLog("platform-session: " + error);
        return false;
    }
    auto folder = *trusted;
    // Repeated on each call, since the folder may have existed before with a wider mode.
    chmod(folder.c_str(), 0700);

    struct stat held { };
    // A lock file that was deleted leaves this process with a lock on a file nobody else can open,
    // which keeps no one out. The lock counts only while the path still leads to the inode held.
    bool lockStillHeld
        = m_lock >= 0 && fstat(m_lock, &held) == 0 && inodeOf(SessionProtocol::lockPath()) == held.st_ino;
    if (!lockStillHeld) {
        int lock = open(SessionProtocol::lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // LOCK_NB makes a second instance fail at once instead of waiting for the first to end.
        if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
            NSLog(fmt::format("platform-session: another session serves {}", folder));
            if (lock >= 0)
                close(lock);
            return false;
        }
        // The old descriptor goes only once the new lock is held; the failure above leaves m_lock
        // as it was.
        if (m_lock >= 0)
            close(m_lock);
        m_lock = lock;
    }

    auto socketPath = SessionProtocol::socketPath();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // `>=` keeps a byte for the terminating null: with Linux's 108-byte sun_path, 107 characters
    // fit and 108 are refused.
    if (socketPath.size() >= sizeof(address.sun_path)) {
        NSLog(fmt::format("platform-session: socket path too long: {}", socketPath));
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    unlink(socketPath.c_str()); // a previous instance's, since we hold the lock
    int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // bind creates the socket file with 0777 less the mask, here 0777 & ~0177 = 0600, so at no
    // moment can other users connect. The mask belongs to the whole process and is put back right
    // after.
    auto oldMask = umask(0177);
    bool bound = listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    umask(oldMask);
    if (!bound || chmod(socketPath.c_str(), 0600) != 0 || listen(listener, 64) != 0) {
        NSLog(fmt::format("platform-session: cannot listen on {}: {}", socketPath, std::strerror(errno)));
        if (listener >= 0)
            close(listener);
        return false;
    }
    // Replaced only when the new socket listens. Connections accepted on the old one have their
    // own descriptors and go on.
    if (m_listener >= 0)
        close(m_listener);
    m_listener = listener;
    m_socketPath = socketPath;
    m_socketInode = inodeOf(socketPath);
    return true;
}

// Whether clients still find this daemon: its socket is where they look. A socket (or the whole runtime
// folder) that was removed is made again, unless another daemon has taken the folder meanwhile.
bool SessionServer::keepSocket()
{
    if (m_socketInode && inodeOf(SessionProtocol::socketPath()) == m_socketInode)
        return true;
    m_socketInode.reset(); // the path no longer leads here: never unlink it on the way out
    // The runtime folder is made again where it was; a folder whose parent went too (a home removed) is not.
    auto folder = PlatformPaths::runtimeDirectory();
    // "/a/b/c" gives "/a/b". A folder directly under the root gives an empty text, and the check
    // is skipped.
    auto parent = folder.substr(0, folder.find_last_of('/'));
    if (!parent.empty() && access(parent.c_str(), F_OK) != 0) {
        NSLog(fmt::format("platform-session: {} is gone with its parent folder", folder));
        return false;
    }
    NSLog(fmt::format("platform-session: the socket {} is gone; listening again", m_socketPath));
    return takeSocket();
}

// The wake-up counter only says that something happened; what happened is in the flags, so that signals
// arriving together can neither hide a stop nor add up to one.
void SessionServer::requestStop()
{
    // Set before the write, so the loop that the write wakes finds the flag already up.
    m_stopRequested = true;
    std::uint64_t one = 1;
    // The result can be ignored: a non-blocking eventfd refuses a write only when its counter is
    // full, and then it is readable anyway.
    [[maybe_unused]] auto ignored = ::write(m_wake, &one, sizeof(one));
}

// Sets no flag, because each pass of the loop reaps children; the write only ends the wait early.
void SessionServer::childChanged()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto ignored = ::write(m_wake, &one, sizeof(one));
}

int SessionServer::run()
{
    if (m_listener < 0)
        return 1;
    bool stopping = false;
    double nextSocketCheck = now() + kSocketCheckMilliseconds / 1000.0;
    // Tested between passes only, so the pass that handled a "shutdown" request still runs to its
    // end and flushes the reply.
    while (!stopping && !m_state->shutdownRequested()) {
        // Rebuilt each pass, as clients come and go. Index 0 is the listener and 1 the wake-up;
        // clients start at 2.
        std::vector<pollfd> fds { { m_listener, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
        // POLLOUT is asked for only with bytes waiting; an idle socket is nearly always writable
        // and would keep poll from ever sleeping.
        for (auto& [fd, client] : m_clients)
            fds.push_back({ fd, short(POLLIN | (client->m_output.empty() ? 0 : POLLOUT)), 0 });
        // At least once a second the daemon looks whether its socket is still there.
        int timeout = kSocketCheckMilliseconds;
        // Rounded up: 12.3 ms left gives 13, where 12 would wake too early and then spin at 0. A
        // deadline already past clamps to 0, a distant one to 1000.
        if (auto deadline = m_state->nextDeadline())
            timeout = std::clamp(int(std::ceil((*deadline - now()) * 1000)), 0, kSocketCheckMilliseconds);
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            NSLog(fmt::format("platform-session: poll failed: {}", std::strerror(errno)));
            return 1;
        }
        // One read sets the counter back to zero however many writes came before it. A stop does
        // not leave the pass, so requests that have already arrived are still handled.
        if (fds[1].revents & POLLIN) {
            std::uint64_t value = 0;
            [[maybe_unused]] auto ignored = ::read(m_wake, &value, sizeof(value));
            stopping = m_stopRequested;
        }
        // Before any request is read, so the operations of this pass no longer see processes that
        // have ended.
        reapChildren();
        for (std::size_t i = 2; i < fds.size(); ++i) {
            auto found = m_clients.find(fds[i].fd);
            if (found == m_clients.end())
                continue;
            // A hang-up or error goes to readFrom as well, where recv reports it and the client is
            // marked closed.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                readFrom(*found->second);
        }
        if (fds[0].revents & POLLIN)
            accept();
        // After the reads, so a tap's answer that came in with this pass counts before its
        // deadline is tested.
        m_state->tick();
        // Goes by the clock rather than by poll timing out, which under steady traffic might never
        // happen.
        if (now() >= nextSocketCheck) {
            nextSocketCheck = now() + kSocketCheckMilliseconds / 1000.0;
            if (!keepSocket()) {
                NSLog("platform-session: clients can no longer reach this daemon; ending");
                // Leaves without the "sessionEnding" event below, which would tell clients not to
                // look for a session again.
                return 0;
            }
        }
        // Covers all clients, as a request from one can queue events for others. Disconnecting may
        // also release a held input event to a client already passed here; its bytes wait for the
        // next pass.
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            flush(*it->second);
            if (it->second->m_closed) {
                m_state->disconnect(it->second->m_connection);
                it = m_clients.erase(it);
            } else
                ++it;
        }
    }
    // Answer the shutdown request and tell every client that the session ends (so none starts it again)
    // before going.
    for (auto& [fd, client] : m_clients) {
        client->sendEvent("sessionEnding", {});
        int flags = fcntl(fd, F_GETFL);
        // In blocking mode `flush` no longer stops at a full socket buffer, so it returns once
        // everything is sent or the peer is gone.
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        flush(*client);
    }
    NSLog("platform-session: stopped");
    return 0;
}

void SessionServer::accept()
{
    // Empties the backlog; accept4 fails with EAGAIN when nobody is left.
    while (true) {
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        ucred credentials {};
        socklen_t length = sizeof(credentials);
        // The kernel recorded these credentials when the peer connected; nothing the client sends
        // can change them.
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
            close(fd);
            continue;
        }
        if (credentials.uid != getuid()) {
            NSLog(fmt::format("platform-session: refused pid {} of uid {}", credentials.pid, credentials.uid));
            close(fd);
            continue;
        }
        auto client = std::make_unique<Client>(fd, credentials.pid, credentials.uid);
        // The state keeps the address of the object, which stays the same when the unique_ptr
        // moves into the map.
        client->m_connection = m_state->connect(*client);
        m_clients[fd] = std::move(client);
    }
}

// Drains the socket first and runs the complete messages after. Requests that arrived just before
// the peer closed are therefore still carried out, though `queue` drops their replies.
void SessionServer::readFrom(Client& client)
{
    std::uint8_t chunk[65536];
    while (!client.m_closed) {
        auto count = ::recv(client.m_fd, chunk, sizeof(chunk), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (count <= 0) {
            client.m_closed = true;
            break;
        }
        client.m_input.insert(client.m_input.end(), chunk, chunk + count);
    }
    // Messages are passed over by offset and erased together at the end, instead of shifting the
    // buffer after each one.
    std::size_t offset = 0;
    while (true) {
        auto parsed = SessionProtocol::parse(client.m_input.data() + offset, client.m_input.size() - offset);
        if (parsed.status == SessionProtocol::ParseStatus::Incomplete)
            break;
        auto* op = parsed.message.count("op") ? parsed.message.at("op").string() : nullptr;
        auto* idValue = parsed.message.count("id") ? &parsed.message.at("id") : nullptr;
        // An "op" text and a numeric "id" are required even when no reply is wanted (id 0). The
        // rest of the input is dropped with the connection.
        if (parsed.status == SessionProtocol::ParseStatus::Malformed || !op || !idValue || !idValue->toUInt64()) {
            NSLog(fmt::format("platform-session: malformed message from pid {}; closing", client.m_pid));
            client.m_closed = true;
            client.m_input.clear();
            return;
        }
        offset += parsed.consumed;
        Dictionary arguments;
        if (auto found = parsed.message.find("arguments"); found != parsed.message.end() && found->second.dictionary())
            arguments = *found->second.dictionary();
        std::uint64_t identifier = idValue->toUInt64().value_or(0);
        // Events the operation sends to this same client enter its output ahead of the reply.
        auto result = m_state->handle(client.m_connection, *op, arguments);
        if (identifier)
            client.queue(SessionProtocol::reply(identifier, std::move(result.value), result.error));
    }
    client.m_input.erase(client.m_input.begin(), client.m_input.begin() + static_cast<std::ptrdiff_t>(offset));
}

void SessionServer::flush(Client& client)
{
    std::size_t written = 0;
    while (written < client.m_output.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; SIGPIPE would by default end
        // the daemon.
        auto count
            = ::send(client.m_fd, client.m_output.data() + written, client.m_output.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (count <= 0) {
            client.m_closed = true;
            client.m_output.clear();
            return;
        }
        written += static_cast<std::size_t>(count);
    }
    client.m_output.erase(client.m_output.begin(), client.m_output.begin() + static_cast<std::ptrdiff_t>(written));
}

void SessionServer::reapChildren()
{
    int status = 0;
    pid_t pid;
    // Loops because several children ending together may raise a single SIGCHLD. This runs in the
    // loop and not in the handler, so an exit is never reported before `launch` has recorded the
    // pid.
    while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
        m_state->processExited(pid);
}

std::optional<pid_t> SessionServer::spawn(const LaunchRequest& request)
{
    std::vector<std::string> arguments { request.executablePath };
    arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
    // The child gets exactly the request's environment; the daemon's own is not added.
    std::vector<std::string> environment;
    for (auto& [name, value] : request.environment)
        environment.push_back(name + "=" + value);
    // These pointers lead into the strings of `arguments`, which must not change until posix_spawn
    // has returned.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals would survive exec, so the mask is emptied and the handling
    // reset to default. SETSID takes the child out of the daemon's session and process group.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // A launched application reads nothing, writes its output to "<bundle identifier>.log" in the runtime
    // folder and inherits no other descriptor of the session.
    auto logName = request.bundleIdentifier.empty() ? std::string("application") : request.bundleIdentifier;
    // Keeps the log a single file in the folder: "a/b" becomes "a_b.log".
    std::replace(logName.begin(), logName.end(), '/', '_');
    auto logPath = PlatformPaths::runtimeDirectory() + "/" + logName + ".log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these in the order added: descriptor 1 must be open before 2 is made a
    // copy of it, and closing from 3 upwards comes last.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, hence strerror(error) below.
    int error = posix_spawn(&pid, request.executablePath.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        NSLog(fmt::format("platform-session: cannot start {}: {}", request.executablePath, std::strerror(error)));
        return std::nullopt;
    }
    NSLog(fmt::format("platform-session: launched {} (pid {})", request.bundleIdentifier, pid));
    return pid;
}
