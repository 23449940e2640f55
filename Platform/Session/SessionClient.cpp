/*
 * Opens the Unix-socket line to the session daemon, starting the daemon if asked, and carries
 * requests, replies and events over it. A requesting thread puts an empty slot in m_pending,
 * writes its frame and sleeps on m_replied; the reader thread parses incoming bytes, fills the
 * slot with the matching id and wakes the sleepers, or passes an event to the handler. m_mutex
 * guards that shared state, and m_writeMutex keeps frames whole on the socket. When the reader
 * loop ends it marks the client closed, which releases the requests still waiting.
 */
#include "SessionClient.h"

#include "PlatformPaths.h"
#include "SessionProtocol.h"
#include "SystemLog.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Connects to the daemon's socket; -1 when nobody listens. A listener of another user is refused before a
// byte is sent to it (`foreign` set).
int connectSocket(const std::string& path, bool& foreign)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too: with Linux's 108-byte sun_path, 107 characters pass and
    // 108 are refused.
    if (path.size() >= sizeof(address.sun_path))
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    // The kernel supplies these credentials, so nothing the peer says matters. A failed query
    // counts as foreign too.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.uid != getuid()) {
        NSLog(fmt::format("platform-session: refused the server on {}: it runs as uid {} (pid {}), not as this user",
            path, credentials.uid, credentials.pid));
        close(fd);
        // Tells this refusal apart from a plain -1, so that connect neither starts a daemon nor
        // keeps polling.
        foreign = true;
        return -1;
    }
    return fd;
}

} // namespace

std::string SessionClient::daemonPath()
{
    // An empty variable counts as unset. A configured path is returned without a check that it can
    // be executed.
    if (const char* configured = std::getenv("PLATFORM_SESSION_DAEMON"); configured && *configured)
        return configured;
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = self.parent_path() / "platform-session";
        if (access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return PLATFORM_SESSION_DAEMON_BUILD_PATH;
}

// Forks twice: the first child leads a new session and exits at once, so the grandchild that
// becomes the daemon is not a session leader and the caller has no lasting child to reap. True
// means only that the first child exited normally; a failed second fork or execv does not show
// here, and connect learns of it when the socket stays silent.
bool SessionClient::startDaemon()
{
    // Built before the fork, because the child of a multithreaded process may make only
    // async-signal-safe calls, and allocating a string is not one.
    auto path = daemonPath();
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            // The daemon outlives its starter and keeps none of its descriptors.
            close_range(3, ~0U, 0);
            char* arguments[] = { const_cast<char*>(path.c_str()), nullptr };
            execv(path.c_str(), arguments);
            // _exit skips the exit handlers and stdio buffers copied from the parent, which would
            // otherwise run or be flushed a second time.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::shared_ptr<SessionClient> SessionClient::connect(Options options)
{
    std::string error;
    // A directory that fails this check ends the attempt before the socket is tried or a daemon
    // started.
    if (!PlatformPaths::trustedRuntimeDirectory(&error)) {
        NSLog("platform-session: " + error);
        return nullptr;
    }
    auto path = SessionProtocol::socketPath();
    bool foreign = false;
    int fd = connectSocket(path, foreign);
    if (fd < 0 && !foreign && options.startDaemon) {
        if (!startDaemon()) {
            NSLog("platform-session: could not start the session daemon");
            return nullptr;
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(options.connectTimeout);
        // Each round sleeps 5 ms and makes a whole new connection attempt, until the daemon
        // listens, a foreign listener appears or the time is up. The steady clock keeps changes of
        // the system time from stretching or cutting the wait.
        while (fd < 0 && !foreign && std::chrono::steady_clock::now() < deadline) {
            poll(nullptr, 0, 5);
            fd = connectSocket(path, foreign);
        }
    }
    if (fd < 0)
        return nullptr;
    std::shared_ptr<SessionClient> client(new SessionClient(fd, options));
    // The thread gets a raw pointer: a shared one would keep the client alive through its own
    // reader, and the destructor that stops the reader would never run.
    client->m_reader = std::thread([raw = client.get()] { raw->readLoop(); });
    return client;
}

SessionClient::SessionClient(int fd, Options options)
    : m_fd(fd)
    , m_options(options)
{
}

SessionClient::~SessionClient()
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared first, so that the shutdown below is not reported to the owner as a lost line.
        m_closedHandler = nullptr;
    }
    ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable()) {
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach();
        else
            m_reader.join();
    }
    close(m_fd);
}

bool SessionClient::isConnected() const
{
    std::lock_guard lock(m_mutex);
    return !m_closed;
}

bool SessionClient::sessionEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

// On a line already closed the handler runs at once, on the calling thread. The test and the store
// share one lock with the end of readLoop, so a handler is either taken there or run here, not
// lost or run twice.
void SessionClient::setClosedHandler(std::function<void()> handler)
{
    bool closed;
    {
        std::lock_guard lock(m_mutex);
        closed = m_closed;
        if (!closed)
            m_closedHandler = std::move(handler);
    }
    if (closed && handler)
        handler();
}

void SessionClient::setEventHandler(SessionConnection::EventHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void SessionClient::setDeliverer(SessionConnection::Deliverer deliverer)
{
    std::lock_guard lock(m_mutex);
    m_deliverer = std::move(deliverer);
}

bool SessionClient::write(const Dictionary& message)
{
    // One frame may take several send calls, so writers must take turns. This is not m_mutex, so a
    // write that blocks does not stop the reader from delivering replies.
    std::lock_guard lock(m_writeMutex);
    return SessionProtocol::writeFrame(m_fd, message);
}

bool SessionClient::send(const std::string& op, const Dictionary& arguments)
{
    // Identifier 0 marks a message without a reply: m_nextIdentifier starts at 1, and readLoop
    // matches no slot for 0.
    return write(SessionProtocol::request(0, op, arguments));
}

SessionResult SessionClient::request(const std::string& op, const Dictionary& arguments)
{
    // The reader thread would wait here for a reply that only it can read.
    if (std::this_thread::get_id() == m_reader.get_id())
        return SessionResult::failure("requestOnEventThread");
    std::uint64_t identifier;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return SessionResult::failure("disconnected");
        if (m_unresponsive)
            return SessionResult::failure("timeout");
        identifier = m_nextIdentifier++;
        // The slot must exist before the write, because the reply can arrive before write returns
        // and the reader drops replies without a slot.
        m_pending[identifier];
    }
    if (!write(SessionProtocol::request(identifier, op, arguments))) {
        std::lock_guard lock(m_mutex);
        m_pending.erase(identifier);
        // write fails alike for a message that cannot be framed and for a broken socket; framing
        // it again tells which it was.
        return SessionResult::failure(SessionProtocol::frame(SessionProtocol::request(identifier, op, arguments))
                ? "disconnected"
                : "unencodableRequest");
    }
    std::unique_lock lock(m_mutex);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_options.requestTimeout);
    bool answered = m_replied.wait_until(lock, deadline, [&] { return m_closed || m_pending[identifier].has_value(); });
    // A reply that arrived just before the line closed still counts. Once the slot is gone a late
    // reply is dropped, though it still clears m_unresponsive.
    auto reply = std::move(m_pending[identifier]);
    m_pending.erase(identifier);
    if (!reply && !answered) {
        if (!m_unresponsive)
            NSLog(fmt::format("platform-session: no reply to \"{}\" in {} s; the daemon is not answering", op,
                m_options.requestTimeout));
        m_unresponsive = true;
    }
    // Awake without a reply means that m_closed ended the wait; otherwise the deadline passed.
    if (!reply)
        return SessionResult::failure(answered ? "connectionLost" : "timeout");
    if (auto error = reply->find("error"); error != reply->end())
        return SessionResult::failure(error->second.toString().value_or("error"));
    // A reply without a result reads as a null Value, matching SessionProtocol::reply, which
    // leaves null results out.
    auto result = reply->find("result");
    return { result == reply->end() ? Value() : result->second, {} };
}

void SessionClient::readLoop()
{
    std::vector<std::uint8_t> buffer;
    std::uint8_t chunk[65536];
    bool malformed = false;
    while (!malformed) {
        auto count = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        buffer.insert(buffer.end(), chunk, chunk + count);
        // One recv may hold several frames or part of one. With 150 bytes buffered and a first
        // frame of 104, offset moves to 104; if the next frame is longer than the remaining 46
        // bytes, they stay in the buffer for the next recv.
        std::size_t offset = 0;
        while (true) {
            auto parsed = SessionProtocol::parse(buffer.data() + offset, buffer.size() - offset);
            if (parsed.status == SessionProtocol::ParseStatus::Incomplete)
                break;
            if (parsed.status == SessionProtocol::ParseStatus::Malformed) {
                malformed = true;
                break;
            }
            offset += parsed.consumed;
            auto& message = parsed.message;
            {
                std::lock_guard lock(m_mutex);
                m_unresponsive = false;
            }
            if (auto event = message.find("event"); event != message.end()) {
                auto name = event->second.toString().value_or("");
                // Recorded here and not passed to the event handler; reading goes on until the
                // line really closes.
                if (name == "sessionEnding") {
                    std::lock_guard lock(m_mutex);
                    m_ended = true;
                    continue;
                }
                auto payloadEntry = message.find("payload");
                Dictionary payload;
                if (payloadEntry != message.end() && payloadEntry->second.dictionary())
                    payload = *payloadEntry->second.dictionary();
                SessionConnection::EventHandler handler;
                SessionConnection::Deliverer deliverer;
                {
                    // Copied under the lock but called without it, so a handler may call send or
                    // the setters without deadlock. An event already in hand still goes to the old
                    // handler after a change.
                    std::lock_guard lock(m_mutex);
                    handler = m_handler;
                    deliverer = m_deliverer;
                }
                if (!handler)
                    continue;
                if (deliverer)
                    deliverer([handler, name, payload] { handler(name, payload); });
                else
                    handler(name, payload);
                continue;
            }
            std::uint64_t identifier = message.count("id") ? message.at("id").toUInt64().value_or(0) : 0;
            std::lock_guard lock(m_mutex);
            if (identifier) {
                auto pending = m_pending.find(identifier);
                if (pending != m_pending.end())
                    pending->second = std::move(message);
            }
            // All requests share one condition variable, so each must wake and look at its own
            // slot; waking a single one could pick the wrong thread.
            m_replied.notify_all();
        }
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    if (malformed)
        NSLog("platform-session: malformed message from the session daemon");
    std::function<void()> closed;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        // Taken out under the lock and called after it is released, so the handler may ask
        // isConnected.
        closed = std::move(m_closedHandler);
        m_replied.notify_all();
    }
    if (closed)
        closed();
}
