#pragma once

#include <string>

// Asks the user now and then to rate the application: each call counts a launch, and once enough launches
// and days have passed since the first one and the last prompt lies far enough back, the store's rating
// request follows after a delay. State lives in the standard defaults under "QZAppRating". Main thread.
class QZAppRating {
public:
    static void showWith(const std::string& appID, int minExecCount, int daysSinceFirstLaunch, int daysSinceLastPrompt,
        double delayInSeconds);

    // The store host of the write-review page on systems before the in-app request.
    static const std::string& appStoreHost();
    static void setAppStoreHost(std::string host);
};
