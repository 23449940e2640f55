/*
 * Decides on each showWith call whether to ask for a rating. One dictionary in the user defaults
 * carries the first launch time, the call count and the last prompt time between runs. A call
 * first records itself there, then passes through three limits, and finally schedules prompt on
 * the main queue, which restarts the count and asks.
 */
#include "QZAppRating.h"

#include "Clock.h"
#include "DispatchQueue.h"
#include "NSProcessInfo.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "SKStoreReviewController.h"

namespace {

constexpr const char* kRatingKey = "QZAppRating";
constexpr const char* kFirstLaunchTime = "AppRateFirstLaunchTime";
constexpr const char* kExecCount = "AppRateExecCount";
constexpr const char* kLastShowTime = "AppRateLastShowTime";

// A function-local static is built on first use, so it is ready even for callers that run during
// static initialisation.
std::string& hostSetting()
{
    static std::string host = "apps.apple.com";
    return host;
}

// An entry that does not convert reads as missing.
std::optional<double> storedTime(const Dictionary& state, const char* key)
{
    auto found = state.find(key);
    return found == state.end() ? std::nullopt : found->second.toDouble();
}

std::int64_t storedCount(const Dictionary& state)
{
    auto found = state.find(kExecCount);
    return found == state.end() ? 0 : found->second.toInt64().value_or(0);
}

void store(const Dictionary& state)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value(state), kRatingKey);
    defaults->synchronize();
}

double nowSince1970() { return Clock::current()->date().timeIntervalSince1970(); }

void prompt(Dictionary state, double dueTime, const std::string& appID)
{
    // Saved before asking, so the waiting period starts whatever the user does with the request.
    state[kLastShowTime] = Value(dueTime);
    state[kExecCount] = Value(std::int64_t(0));
    store(state);
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 15, 0, 0 })) {
        SKStoreReviewController::requestReview();
        return;
    }
    auto url = NSURL::URLWithString(
        "itms-apps://" + QZAppRating::appStoreHost() + "/app/id" + appID + "?action=write-review");
    if (url)
        NSWorkspace::sharedWorkspace()->openURL(*url);
}

} // namespace

const std::string& QZAppRating::appStoreHost() { return hostSetting(); }

void QZAppRating::setAppStoreHost(std::string host) { hostSetting() = std::move(host); }

void QZAppRating::showWith(const std::string& appID, int minExecCount, int daysSinceFirstLaunch,
    int daysSinceLastPrompt, double delayInSeconds)
{
    auto state = NSUserDefaults::standardUserDefaults()->dictionaryForKey(kRatingKey).value_or(Dictionary {});

    auto firstLaunch = storedTime(state, kFirstLaunchTime);
    // A stored 0 counts as missing, so the period starts with this call.
    if (!firstLaunch || *firstLaunch == 0) {
        firstLaunch = nowSince1970();
        state[kFirstLaunchTime] = Value(*firstLaunch);
    }
    auto count = storedCount(state) + 1;
    state[kExecCount] = Value(count);
    store(state);

    // The current call is included: with minExecCount 3, the third call is the first to get past
    // this.
    if (count < minExecCount)
        return;
    double now = nowSince1970();
    // A day is 86400 seconds, so 7 days need 604800; exactly that much is enough.
    if (now - *firstLaunch < double(daysSinceFirstLaunch) * 86400)
        return;
    auto lastShow = storedTime(state, kLastShowTime);
    // Without an earlier prompt this limit does not apply.
    if (lastShow && *lastShow > 0 && now - *lastShow < double(daysSinceLastPrompt) * 86400)
        return;
    double dueTime = now + delayInSeconds;
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + delayInSeconds,
        [state = std::move(state), dueTime, appID] { prompt(state, dueTime, appID); });
}
