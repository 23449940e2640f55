#pragma once

#include "NSObject.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

struct NSOperatingSystemVersion {
    long majorVersion { 0 };
    long minorVersion { 0 };
    long patchVersion { 0 };
};

// The running process: environment, arguments, identity, and the operating-system version it reports.
// The version is the emulated platform's, not the Linux kernel's: PLATFORM_SYSTEM_VERSION
// ("major.minor.patch") when set, else the default below; tests can set it directly.
class NSProcessInfo : public NSObject {
public:
    static constexpr NSOperatingSystemVersion kDefaultSystemVersion { 15, 5, 0 };

    static std::shared_ptr<NSProcessInfo> processInfo();

    std::map<std::string, std::string> environment() const;
    std::optional<std::string> environmentValue(const std::string& name) const;
    std::vector<std::string> arguments() const;
    int processIdentifier() const;
    std::string processName() const;
    std::string hostName() const;
    unsigned activeProcessorCount() const;

    NSOperatingSystemVersion operatingSystemVersion() const;
    bool isOperatingSystemAtLeastVersion(NSOperatingSystemVersion version) const;
    // "Version 15.5.0"-style text, as the platform's operatingSystemVersionString.
    std::string operatingSystemVersionString() const;

    // Overrides the reported version until cleared with nullopt.
    void setOperatingSystemVersionForTesting(std::optional<NSOperatingSystemVersion> version);

private:
    std::optional<NSOperatingSystemVersion> m_versionOverride;
};

// Reads "major[.minor[.patch]]"; nullopt when the text does not start with a number.
std::optional<NSOperatingSystemVersion> parseOperatingSystemVersion(const std::string& text);
