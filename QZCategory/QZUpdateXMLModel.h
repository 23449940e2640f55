#pragma once

#include <optional>
#include <string>

// The values of one update-control feed; a field stays none when its element is missing. A plain value.
struct QZUpdateXMLModel {
    std::optional<std::string> Name;
    std::optional<std::string> BundleId;
    std::optional<std::string> MiniVersion;
    std::optional<std::string> ExpiredOSVersion;
    std::optional<std::string> ExpiredDate;
    std::optional<bool> ForceUpdateToTheLatest;

    // "true" and "false" as written; otherwise a decimal integer (optional sign) is true unless 0; any other
    // text, the empty one included, is true.
    static bool forceUpdateValue(const std::string& text);
};
