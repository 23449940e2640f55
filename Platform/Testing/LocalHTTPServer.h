#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.0 server for tests: binds 127.0.0.1 on a free port and answers GET requests on its own
// thread with canned responses per path (the query is ignored for the lookup, kept in the record). A path
// without a response gets 404. A stalled response never answers, so clients run into their timeouts; its
// connection is held until the server stops. Configure and read it from any thread.
class LocalHTTPServer {
public:
    struct Response {
        int status { 200 };
        std::string body {};
        std::string contentType { "application/octet-stream" };
        bool stall { false };
    };
    struct Request {
        std::string method;
        std::string target; // path and query as sent
        std::string path;
    };

    LocalHTTPServer();
    ~LocalHTTPServer();
    LocalHTTPServer(const LocalHTTPServer&) = delete;
    LocalHTTPServer& operator=(const LocalHTTPServer&) = delete;

    int port() const { return m_port; }
    // "127.0.0.1:<port>".
    std::string host() const;
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;

    void setResponse(const std::string& path, Response);
    void removeResponse(const std::string& path);

    std::vector<Request> requests() const;
    // Waits until at least `count` requests arrived or `seconds` passed; true when they arrived.
    bool waitForRequests(size_t count, double seconds) const;

private:
    void serve();
    void handle(int connection);

    int m_listener { -1 };
    int m_wakeRead { -1 };
    int m_wakeWrite { -1 };
    int m_port { 0 };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::map<std::string, Response> m_responses;
    std::vector<Request> m_requests;
    std::vector<int> m_stalled;
    std::thread m_thread;
};
