/*
 * Answers HTTP requests on one thread, one connection at a time: serve() accepts, and handle()
 * reads the header, records the request, looks up its path and replies. m_mutex guards the
 * responses, the records and the stalled connections, which the server thread shares with the
 * test's threads. A pipe stops the thread: both of its poll() calls watch the read end, and the
 * destructor writes to the other.
 */
#include "LocalHTTPServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kMaximumHeader = 64 * 1024;

// Other codes get a neutral phrase, which keeps the status line complete.
const char* reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// A client that has hung up makes send() fail instead of raising SIGPIPE, and the rest of the
// reply is dropped.
void writeAll(int fd, const std::string& bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        auto n = ::send(fd, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

} // namespace

LocalHTTPServer::LocalHTTPServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads back which one.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int pipeFds[2] = { -1, -1 };
    // The chain stops at the first call that fails, so errno still belongs to that call when it is
    // reported.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "LocalHTTPServer: cannot listen on 127.0.0.1: " << std::strerror(errno);
        return;
    }
    m_port = ntohs(address.sin_port);
    // The pipe ends must be set before the thread starts, because serve() reads them without the
    // lock.
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    m_thread = std::thread([this] { serve(); });
}

LocalHTTPServer::~LocalHTTPServer()
{
    // No thread means that the constructor gave up. The pipe is the last thing it makes, so at
    // most the listener is open.
    if (!m_thread.joinable()) {
        if (m_listener >= 0)
            ::close(m_listener);
        return;
    }
    // The byte is never read, so the pipe stays readable: if it interrupts handle(), the next
    // poll() in serve() still sees it and ends the loop.
    char byte = 0;
    [[maybe_unused]] auto ignored = ::write(m_wakeWrite, &byte, 1);
    if (m_thread.joinable())
        m_thread.join();
    // The thread has ended by now, so the list can be read without the lock.
    for (int fd : m_stalled)
        ::close(fd);
    ::close(m_listener);
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
}

std::string LocalHTTPServer::host() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string LocalHTTPServer::url(const std::string& path) const { return "http://" + host() + path; }

void LocalHTTPServer::setResponse(const std::string& path, Response response)
{
    std::lock_guard lock(m_mutex);
    m_responses[path] = std::move(response);
}

void LocalHTTPServer::removeResponse(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_responses.erase(path);
}

std::vector<LocalHTTPServer::Request> LocalHTTPServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LocalHTTPServer::waitForRequests(size_t count, double seconds) const
{
    std::unique_lock lock(m_mutex);
    // The count covers all requests since the start, so those that arrived before the call are
    // included.
    return m_arrived.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return m_requests.size() >= count; });
}

void LocalHTTPServer::serve()
{
    for (;;) {
        pollfd fds[2] = { { m_listener, POLLIN, 0 }, { m_wakeRead, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before the listener, so stopping takes precedence over clients still waiting to
        // be accepted.
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0)
                handle(connection);
        }
    }
}

void LocalHTTPServer::handle(int connection)
{
    std::string header;
    char buffer[4096];
    // The size is checked before each read, so the header can pass the limit by almost one buffer.
    // What has arrived by then is parsed as it is.
    while (header.find("\r\n\r\n") == std::string::npos && header.size() < kMaximumHeader) {
        pollfd fds[2] = { { connection, POLLIN, 0 }, { m_wakeRead, POLLIN, 0 } };
        // The five seconds apply to each wait for more bytes, not to the whole request.
        if (::poll(fds, 2, 5000) <= 0 || fds[1].revents) {
            ::close(connection);
            return;
        }
        auto n = ::recv(connection, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            ::close(connection);
            return;
        }
        header.append(buffer, size_t(n));
    }
    Request request;
    // For "GET /a?x=1 HTTP/1.0" the method is "GET", the target "/a?x=1" and the path "/a".
    auto lineEnd = header.find("\r\n");
    auto requestLine = header.substr(0, lineEnd);
    auto firstSpace = requestLine.find(' ');
    auto secondSpace = requestLine.find(' ', firstSpace == std::string::npos ? 0 : firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // Without a second space the length comes out huge, and substr() then takes the rest of the
    // line.
    if (firstSpace != std::string::npos)
        request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    request.path = request.target.substr(0, request.target.find('?'));

    Response response { .status = 404, .body = "not found", .contentType = "text/plain" };
    {
        // The request is recorded before the reply goes out, so a client that has its answer also
        // finds its request in requests(). The response is copied, so sending needs no lock.
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        if (auto found = m_responses.find(request.path); found != m_responses.end())
            response = found->second;
    }
    m_arrived.notify_all();
    if (response.stall) {
        // The connection stays open without an answer; the destructor closes it.
        std::lock_guard lock(m_mutex);
        m_stalled.push_back(connection);
        return;
    }
    std::string reply = "HTTP/1.0 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n"
        + "Content-Type: " + response.contentType + "\r\n" + "Content-Length: " + std::to_string(response.body.size())
        + "\r\nConnection: close\r\n\r\n" + response.body;
    writeAll(connection, reply);
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}
