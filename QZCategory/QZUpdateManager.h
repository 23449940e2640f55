#pragma once

#include "NSObject.h"

#include <memory>
#include <optional>
#include <string>

// The process-wide update checker.
class QZUpdateManager : public NSObject {
public:
    static std::shared_ptr<QZUpdateManager> shared();

    // Stores the App Store identifier, the update-control feed and whether a version may be skipped; an empty
    // identifier changes nothing.
    void set(const std::string& appID, const std::optional<std::string>& forceUpdate, bool isSkipEnable);
    // Looks the application up and tells the user what is due; a background check with nothing new shows nothing.
    void checkForUpdates(bool background);
};
