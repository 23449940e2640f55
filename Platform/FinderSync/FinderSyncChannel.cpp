#include "FinderSyncChannel.h"

#include "NSRunLoop.h"
#include "RunLoopSource.h"
#include "SessionProtocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

FinderSyncChannel::FinderSyncChannel(int fd)
    : m_fd(fd)
{
}

FinderSyncChannel::~FinderSyncChannel()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_replied.notify_all();
    ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable())
        m_reader.join();
    if (m_wakeDescriptor >= 0)
        ::close(m_wakeDescriptor);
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
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return fail("unusable socket path '" + path + "'");
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(std::strerror(errno));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::string message = std::strerror(errno);
        ::close(fd);
        return fail("cannot connect to " + path + ": " + message);
    }
    auto credentials = peerCredentials(fd);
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
    m_handlers = std::move(handlers);
    m_wakeDescriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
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
        m_pending[identifier] = std::nullopt;
    }
    if (!write(SessionProtocol::request(identifier, op, arguments))) {
        std::lock_guard lock(m_mutex);
        m_pending.erase(identifier);
        return SessionResult::failure("channelClosed");
    }
    auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeout));
    auto isAnswered = [&] { return m_closed || m_pending[identifier].has_value(); };
    std::unique_lock lock(m_mutex);
    // With no other requester reading, this one takes the reading over from the reader thread, so that the
    // reply wakes the thread that waits for it and not a reader that would wake it in turn. A line that
    // ended is left to the reader thread, which closes it.
    if (m_reader.joinable() && std::this_thread::get_id() != m_reader.get_id() && !m_requesterReads && !m_ended) {
        m_requesterReads = true;
        lock.unlock();
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_wakeDescriptor, &one, sizeof one);
        lock.lock();
        m_replied.wait_until(lock, deadline, [&] { return m_readerParked || isAnswered(); });
        if (m_readerParked && !isAnswered()) {
            lock.unlock();
            readUntilAnswered(identifier, deadline);
            lock.lock();
        }
        m_requesterReads = false;
        m_replied.notify_all();
    }
    bool answered = m_replied.wait_until(lock, deadline, isAnswered);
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
    m_replied.notify_all();
    if (m_handlers.closed)
        m_handlers.closed();
}

void FinderSyncChannel::readLoop()
{
    while (awaitReadingTurn()) {
        pollfd descriptors[] { { m_fd, POLLIN, 0 }, { m_wakeDescriptor, POLLIN, 0 } };
        if (::poll(descriptors, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (descriptors[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto drained = ::read(m_wakeDescriptor, &count, sizeof count);
        }
        if ((descriptors[0].revents & (POLLIN | POLLHUP | POLLERR)) && readOnce() == ReadResult::Ended)
            break;
    }
    markClosed();
}

bool FinderSyncChannel::awaitReadingTurn()
{
    std::unique_lock lock(m_mutex);
    if (m_requesterReads) {
        m_readerParked = true;
        m_replied.notify_all();
        m_replied.wait(lock, [&] { return !m_requesterReads || m_stopping; });
        m_readerParked = false;
    }
    return !m_stopping && !m_ended;
}

void FinderSyncChannel::readUntilAnswered(std::uint64_t identifier, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_closed || m_pending[identifier].has_value())
                return;
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd descriptor { m_fd, POLLIN, 0 };
        auto ready = ::poll(&descriptor, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0 && readOnce() == ReadResult::Ended)
            return;
    }
}

FinderSyncChannel::ReadResult FinderSyncChannel::readOnce()
{
    std::uint8_t chunk[64 * 1024];
    auto count = ::recv(m_fd, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return ReadResult::Nothing;
    if (count > 0 && received(chunk, static_cast<std::size_t>(count)))
        return static_cast<std::size_t>(count) < sizeof(chunk) ? ReadResult::Drained : ReadResult::More;
    // Ended, broken or garbage: whoever reads next closes the line.
    std::lock_guard lock(m_mutex);
    m_ended = true;
    return ReadResult::Ended;
}

// Reads what the socket holds now, on the run loop's thread; a line that ended or went wrong is closed.
void FinderSyncChannel::readAvailable()
{
    ReadResult result;
    while ((result = readOnce()) == ReadResult::More) { }
    if (result != ReadResult::Ended)
        return;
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
    m_received.erase(m_received.begin(), m_received.begin() + static_cast<std::ptrdiff_t>(consumed));
    return true;
}

void FinderSyncChannel::dispatch(const Dictionary& message)
{
    auto text = [&](const char* key) {
        auto found = message.find(key);
        return found == message.end() ? std::optional<std::string>() : found->second.toString();
    };
    auto dictionary = [&](const char* key) {
        auto found = message.find(key);
        auto* value = found == message.end() ? nullptr : found->second.dictionary();
        return value ? *value : Dictionary {};
    };
    auto found = message.find("id");
    std::uint64_t identifier = found == message.end() ? 0 : found->second.toUInt64().value_or(0);
    if (auto event = text("event")) {
        if (m_handlers.event)
            m_handlers.event(*event, dictionary("payload"));
    } else if (auto op = text("op")) {
        if (m_handlers.request)
            m_handlers.request(identifier, *op, dictionary("arguments"));
    } else if (identifier) {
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
