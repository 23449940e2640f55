/*
 * Performs HTTP GET requests through a loadable module, either on the calling thread or on a
 * global queue. The queued form simply runs the blocking one and hands its result to the
 * completion. Failures are reported in the result's error, never thrown from here by design of the
 * flow: could not start, transfer failed, or status 400 and above.
 */
#include "URLSession.h"

#include "DispatchQueue.h"
#include "HTTPModule.h"
#include "PlatformModule.h"

#include <algorithm>

namespace {

constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
constexpr double kDefaultTimeout = 60;
constexpr double kMaximumTimeout = 24 * 3600;

NSError failure(long code, std::string description) { return { kURLErrorDomain, code, std::move(description) }; }

} // namespace

std::shared_ptr<URLSession> URLSession::shared()
{
    static const auto session = makeObject<URLSession>();
    return session;
}

void URLSession::dataTask(const Request& request, Completion completion)
{
    // The request is copied and the completion moved into the block, because the caller's
    // arguments may be gone when it runs.
    DispatchQueue::global()->async([request, completion = std::move(completion)] {
        auto result = perform(request);
        if (completion)
            completion(result);
    });
}

URLSessionResult URLSession::perform(const Request& request)
{
    URLSessionResult result;
    // Loaded once; later requests reuse the outcome, including a null module, which leads to the
    // "could not be started" error.
    static const auto* module = PlatformModule::load<HTTPModule>("PlatformHTTP");
    // Zero, negative and NaN timeouts fall back to 60 seconds; larger ones are capped at a day.
    double timeout = request.timeout > 0 ? std::min(request.timeout, kMaximumTimeout) : kDefaultTimeout;
    // A tiny timeout such as 0.0004 s would truncate to 0 ms, so at least 1 ms is passed.
    auto transfer = module
        ? module->get({ .url = request.url, .timeoutMilliseconds = std::max(static_cast<long>(timeout * 1000), 1L) })
        : HTTPModuleResult {};
    result.statusCode = transfer.statusCode;
    if (!transfer.started) {
        result.error = failure(-1, "The request could not be started.");
        return result;
    }
    if (!transfer.succeeded) {
        result.error = failure(transfer.timedOut ? -1001 : -1, transfer.failure);
        return result;
    }
    if (result.statusCode >= 400) {
        result.error = failure(-1011, "The server answered with status " + std::to_string(result.statusCode) + ".");
        return result;
    }
    result.data = std::move(transfer.body);
    return result;
}
