#pragma once

#include "NSError.h"
#include "NSObject.h"
#include "Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// One finished plain request: the body (absent when the request failed), the HTTP status and, on failure,
// the reason. A status of 400 or above counts as a failure.
struct URLSessionResult {
    std::optional<Data> data;
    long statusCode { 0 };
    std::optional<NSError> error;
};

// The shared HTTP session (libcurl, in the platform module "PlatformHTTP", loaded on the first request). A data task
// runs on a global queue and calls its completion there, on that queue's thread; callers hop to the main queue
// themselves. Every request has a timeout. Any thread.
class URLSession : public NSObject {
public:
    struct Request {
        std::string url;
        double timeout { 60 }; // seconds, for the whole request
    };
    using Completion = std::function<void(const URLSessionResult&)>;

    static std::shared_ptr<URLSession> shared();

    // Starts a GET of the URL and returns at once.
    void dataTask(const Request&, Completion);
    // The same request, on the calling thread.
    static URLSessionResult perform(const Request&);
};
