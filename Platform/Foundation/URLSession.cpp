#include "URLSession.h"

#include "DispatchQueue.h"

#include <algorithm>
#include <curl/curl.h>
#include <mutex>

namespace {

constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
constexpr double kDefaultTimeout = 60;
constexpr double kMaximumTimeout = 24 * 3600;

void initializeOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t appendBody(char* bytes, size_t size, size_t count, void* context)
{
    auto* body = static_cast<Data*>(context);
    body->insert(body->end(), bytes, bytes + size * count);
    return size * count;
}

NSError failure(long code, std::string description) { return { kURLErrorDomain, code, std::move(description) }; }

} // namespace

std::shared_ptr<URLSession> URLSession::shared()
{
    static const auto session = makeObject<URLSession>();
    return session;
}

void URLSession::dataTask(const Request& request, Completion completion)
{
    DispatchQueue::global()->async([request, completion = std::move(completion)] {
        auto result = perform(request);
        if (completion)
            completion(result);
    });
}

URLSessionResult URLSession::perform(const Request& request)
{
    initializeOnce();
    URLSessionResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) {
        result.error = failure(-1, "The request could not be started.");
        return result;
    }
    Data body;
    auto* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The loopback interface is never reached through a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    double timeout = request.timeout > 0 ? std::min(request.timeout, kMaximumTimeout) : kDefaultTimeout;
    auto timeoutMs = std::max(static_cast<long>(timeout * 1000), 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    auto code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.statusCode);
    if (code != CURLE_OK) {
        result.error = failure(code == CURLE_OPERATION_TIMEDOUT ? -1001 : -1, curl_easy_strerror(code));
        return result;
    }
    if (result.statusCode >= 400) {
        result.error = failure(-1011, "The server answered with status " + std::to_string(result.statusCode) + ".");
        return result;
    }
    result.data = std::move(body);
    return result;
}
