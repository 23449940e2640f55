#pragma once

#include <cstddef>

// The store's in-app rating request. The system alone decides whether a rating sheet appears, and this
// platform has no store, so a request is only counted and logged. Main thread.
class SKStoreReviewController {
public:
    SKStoreReviewController() = delete;

    static void requestReview();
    static std::size_t requestCountForTesting();
};
