// The platform module "PlatformHTTP": plain GET transfers with libcurl (see HTTPModule.h).
#include "HTTPModule.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

// libcurl calls this for each piece of the body as it arrives. Returning fewer bytes than it was
// given would end the transfer with a write error.
size_t appendBody(char* bytes, size_t size, size_t count, void* context)
{
    auto* body = static_cast<Data*>(context);
    body->insert(body->end(), bytes, bytes + size * count);
    return size * count;
}

HTTPModuleResult get(const HTTPModuleGet& request)
{
    static std::once_flag once;
    // Global setup has to precede the first handle; concurrent first calls wait here until it is
    // done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HTTPModuleResult result;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle)
        return result;
    result.started = true;
    auto* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for timeouts, which would disturb other threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The loopback interface is never reached through a proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.timeoutMilliseconds);
    // Connecting counts towards the total limit above, so the two times do not add up.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    auto code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.statusCode);
    // An HTTP error status still counts as success: a 404 gives CURLE_OK with its status code and
    // body.
    result.succeeded = code == CURLE_OK;
    if (!result.succeeded) {
        result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
        result.failure = curl_easy_strerror(code);
        // Drops whatever part arrived before the failure.
        result.body.clear();
    }
    return result;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const HTTPModule PlatformHTTPModule { &get };
