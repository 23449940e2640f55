/*
 * Carries session messages over a Unix socket in both directions. A caller of `request` parks an
 * empty entry in `m_pending`, writes its frame and waits on `m_replied`; whichever thread reads
 * the socket gathers bytes in `m_received`, cuts out whole messages and either fills that entry or
 * calls a handler. Reading is done by a dedicated thread or by a run loop source, depending on
 * which start function was used. `m_mutex` guards the pending requests and the closed flag, while
 * `m_writeMutex` keeps outgoing frames whole. The end of the stream or malformed input marks the
 * channel closed and wakes every waiter.
 */
#include "FinderSyncChannel.h"

#include "NSRunLoop.h"
#include "RunLoopSource.h"
#include "SessionProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

FinderSyncChannel::FinderSyncChannel(int fd)
    : m_fd(fd)
{
}

FinderSyncChannel::~FinderSyncChannel()
{
    ::shutdown(m_fd, SHUT_RDWR);
    // The shutdown above makes a blocked `recv` return, which lets the join finish. The descriptor
    // is closed only after that, so the reader can't be left using a number the system has given
    // to another file.
    if (m_reader.joinable())
        m_reader.join();
    if (m_source) {
        m_source->invalidate();
        if (auto runLoop = m_runLoop.lock())
            runLoop->removeSource(m_source);
    }
    ::close(m_fd);
}

std::unique_ptr<FinderSyncChannel> FinderSyncChannel::connect(const std::string& path, std::string* error)
{
    auto fail = [&](std::string message) -> std::unique_ptr<FinderSyncChannel> {
        if (error)
            *error = std::move(message);
        return nullptr;
    };
    sockaddr_un address {};
    // The copy below includes the terminating zero, so a path as long as `sun_path` no longer
    // fits: with a 108-byte field, 107 characters is the limit.
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return fail("unusable socket path '" + path + "'");
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(std::strerror(errno));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        // The text is taken before `close`, which may overwrite `errno`.
        std::string message = std::strerror(errno);
        ::close(fd);
        return fail("cannot connect to " + path + ": " + message);
    }
    auto credentials = peerCredentials(fd);
    // Only a peer with exactly this user id is accepted; credentials that can't be read count as a
    // mismatch.
    if (!credentials || credentials->second != ::getuid()) {
        ::close(fd);
        return fail("the peer on " + path + " is not this user");
    }
    return std::make_unique<FinderSyncChannel>(fd);
}

std::optional<std::pair<pid_t, uid_t>> FinderSyncChannel::peerCredentials(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return std::make_pair(credentials.pid, credentials.uid);
}

void FinderSyncChannel::start(Handlers handlers)
{
    // The handlers are read without a lock later, so they must be in place before the reader
    // thread exists.
    m_handlers = std::move(handlers);
    m_reader = std::thread([this] { readLoop(); });
}

void FinderSyncChannel::startOnRunLoop(Handlers handlers, const std::shared_ptr<NSRunLoop>& runLoop)
{
    m_handlers = std::move(handlers);
    m_runLoop = runLoop;
    // The channel outlives its source: the destructor invalidates it before the socket goes.
    m_source = RunLoopSource::forFileDescriptor(m_fd, [this] { readAvailable(); });
    runLoop->addSource(m_source, NSRunLoopCommonModes);
}

SessionResult FinderSyncChannel::request(const std::string& op, const Dictionary& arguments, double timeout)
{
    std::uint64_t identifier;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return SessionResult::failure("channelClosed");
        identifier = m_nextIdentifier++;
        // The entry is registered before the frame is written, because the reply can arrive before
        // `write` returns and `dispatch` drops a reply that has no entry.
        m_pending[identifier] = std::nullopt;
    }
    if (!write(SessionProtocol::request(identifier, op, arguments))) {
        std::lock_guard lock(m_mutex);
        m_pending.erase(identifier);
        return SessionResult::failure("channelClosed");
    }
    std::unique_lock lock(m_mutex);
    bool answered = m_replied.wait_for(
        lock, std::chrono::duration<double>(timeout), [&] { return m_closed || m_pending[identifier].has_value(); });
    // The result is looked at before the reason for waking, so a reply that came in just before
    // the channel closed is still returned. Erasing the entry means a late reply, say after 12
    // seconds on a 10-second timeout, finds nothing and is discarded.
    auto result = m_pending[identifier];
    m_pending.erase(identifier);
    if (result)
        return *result;
    return SessionResult::failure(answered ? "channelClosed" : "timedOut");
}

bool FinderSyncChannel::reply(std::uint64_t id, SessionResult result)
{
    return write(SessionProtocol::reply(id, std::move(result.value), result.error));
}

bool FinderSyncChannel::sendFramed(const Data& framed)
{
    if (!isOpen())
        return false;
    std::lock_guard lock(m_writeMutex);
    return SessionProtocol::writeFramed(m_fd, framed);
}

bool FinderSyncChannel::sendEvent(const std::string& event, const Dictionary& payload)
{
    return write(SessionProtocol::event(event, payload));
}

bool FinderSyncChannel::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return !m_closed;
}

bool FinderSyncChannel::write(const Dictionary& message)
{
    // `isOpen` releases `m_mutex` before the write lock is taken. A slow write therefore holds up
    // other writers but not the thread that is delivering replies.
    if (!isOpen())
        return false;
    std::lock_guard lock(m_writeMutex);
    return SessionProtocol::writeFrame(m_fd, message);
}

void FinderSyncChannel::markClosed()
{
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    // Waiters and the handler run after the lock is released, since `isOpen` called from the
    // closed handler would otherwise lock the same mutex twice.
    m_replied.notify_all();
    if (m_handlers.closed)
        m_handlers.closed();
}

void FinderSyncChannel::readLoop()
{
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        auto count = ::recv(m_fd, chunk, sizeof(chunk), 0);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 is the peer closing or the destructor's shutdown; both end the loop in the
        // same way as an error or a malformed stream.
        if (count <= 0 || !received(chunk, static_cast<std::size_t>(count)))
            break;
    }
    markClosed();
}

// Reads what the socket holds now, on the run loop's thread; a line that ended or went wrong is closed.
void FinderSyncChannel::readAvailable()
{
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        auto count = ::recv(m_fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (count <= 0 || !received(chunk, static_cast<std::size_t>(count)))
            break;
        // A short read means the socket was drained at that moment, which saves one more `recv`. A
        // full chunk may have more behind it, so the loop goes on.
        if (static_cast<std::size_t>(count) < sizeof(chunk))
            return;
    }
    // The source is taken off the run loop before the closed handler runs, so an ended socket
    // doesn't keep waking the loop.
    m_source->invalidate();
    if (auto runLoop = m_runLoop.lock())
        runLoop->removeSource(m_source);
    markClosed();
}

bool FinderSyncChannel::received(const std::uint8_t* bytes, std::size_t count)
{
    m_received.insert(m_received.end(), bytes, bytes + count);
    std::size_t consumed = 0;
    for (;;) {
        auto parsed = SessionProtocol::parse(m_received.data() + consumed, m_received.size() - consumed);
        if (parsed.status == SessionProtocol::ParseStatus::Incomplete)
            break;
        if (parsed.status == SessionProtocol::ParseStatus::Malformed)
            return false;
        consumed += parsed.consumed;
        dispatch(parsed.message);
    }
    // Only whole messages are removed. If 100 bytes hold frames of 40 and 50, `consumed` is 90 and
    // the last 10 stay as the start of the next frame.
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(consumed));
    return true;
}

void FinderSyncChannel::dispatch(const Dictionary& message)
{
    auto text = [&](const char* key) {
        auto found = message.find(key);
        return found == message.end() ? std::optional<std::string>() : found->second.toString();
    };
    // Handed to the handlers in place: they take it for the length of the call.
    auto dictionary = [&](const char* key) -> const Dictionary& {
        // Static, because the lambda returns a reference and a local empty dictionary would be
        // gone by the time the handler reads it.
        static const Dictionary none;
        auto found = message.find(key);
        auto* value = found == message.end() ? nullptr : found->second.dictionary();
        return value ? *value : none;
    };
    auto found = message.find("id");
    // Zero stands for a missing or unusable id. Own requests are numbered from 1, so it can't
    // match one of them.
    std::uint64_t identifier = found == message.end() ? 0 : found->second.toUInt64().value_or(0);
    if (auto event = text("event")) {
        if (m_handlers.event)
            m_handlers.event(*event, dictionary("payload"));
    } else if (auto op = text("op")) {
        if (m_handlers.request)
            m_handlers.request(identifier, *op, dictionary("arguments"));
    } else if (identifier) {
        // A message with neither an event nor an op is a reply. An error with empty text becomes
        // "failed", so the waiting caller still sees a non-empty error.
        SessionResult result;
        if (auto error = text("error"))
            result.error = error->empty() ? "failed" : *error;
        else if (auto value = message.find("result"); value != message.end())
            result.value = value->second;
        {
            std::lock_guard lock(m_mutex);
            auto pending = m_pending.find(identifier);
            if (pending != m_pending.end())
                pending->second = std::move(result);
        }
        m_replied.notify_all();
    }
}
