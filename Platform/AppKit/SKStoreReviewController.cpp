/*
 * Counts review requests in an atomic counter and logs each one, without showing anything to the
 * user.
 */
#include "SKStoreReviewController.h"

#include "SystemLog.h"

#include <atomic>

namespace {

std::atomic<std::size_t> requests { 0 };

}

void SKStoreReviewController::requestReview()
{
    ++requests;
    NSLog("SKStoreReviewController: review requested");
}

std::size_t SKStoreReviewController::requestCountForTesting() { return requests; }
