/*
 * Answers questions about the running process from the C library, the environ array and /proc. The
 * reported system version is chosen in order from the test override, an environment variable and a
 * built-in default, and both the comparison and the text form start from that choice. The override
 * is the only state an object keeps, and it has no lock.
 */
#include "NSProcessInfo.h"

#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <thread>
#include <unistd.h>

extern char** environ;

std::shared_ptr<NSProcessInfo> NSProcessInfo::processInfo()
{
    static auto shared = std::make_shared<NSProcessInfo>();
    return shared;
}

std::map<std::string, std::string> NSProcessInfo::environment() const
{
    std::map<std::string, std::string> result;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text(*entry);
        // Only the first equals sign splits, so A=b=c gives A and b=c. Entries without one are
        // skipped, and for a repeated name emplace keeps the first.
        auto equals = text.find('=');
        if (equals != std::string::npos)
            result.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return result;
}

std::optional<std::string> NSProcessInfo::environmentValue(const std::string& name) const
{
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

std::vector<std::string> NSProcessInfo::arguments() const
{
    std::vector<std::string> result;
    // The kernel ends each argument with a NUL, which serves as the separator here; an empty
    // argument is kept as an empty string.
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(in, argument, '\0'))
        result.push_back(argument);
    return result;
}

int NSProcessInfo::processIdentifier() const { return static_cast<int>(getpid()); }

std::string NSProcessInfo::processName() const
{
    char buffer[4096];
    // readlink writes no terminator, so the returned length sets the end of the string.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(length));
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NSProcessInfo::hostName() const
{
    char buffer[256] {};
    // The zeroed buffer and the byte held back keep the name terminated even when it is cut.
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return "localhost";
    return buffer;
}

unsigned NSProcessInfo::activeProcessorCount() const
{
    // hardware_concurrency returns 0 when it cannot tell; callers get at least 1.
    unsigned count = std::thread::hardware_concurrency();
    return count ? count : 1;
}

std::optional<NSOperatingSystemVersion> parseOperatingSystemVersion(const std::string& text)
{
    long parts[3] = { 0, 0, 0 };
    size_t position = 0;
    for (int index = 0; index < 3; ++index) {
        size_t start = position;
        long value = 0;
        // The bound keeps the value at 999999 or less, so it cannot overflow: 1234567 reads as
        // 123456, and the 7 left over ends the parse.
        while (position < text.size() && text[position] >= '0' && text[position] <= '9' && value < 100000)
            value = value * 10 + (text[position++] - '0');
        // A missing first number fails, while a missing later one stays 0: "14" and "14." both
        // give 14.0.0, and "15.5beta" gives 15.5.0.
        if (position == start) {
            if (index == 0)
                return std::nullopt;
            break;
        }
        parts[index] = value;
        if (position >= text.size() || text[position] != '.')
            break;
        ++position;
    }
    return NSOperatingSystemVersion { parts[0], parts[1], parts[2] };
}

NSOperatingSystemVersion NSProcessInfo::operatingSystemVersion() const
{
    if (m_versionOverride)
        return *m_versionOverride;
    // A value that does not parse is passed over in favour of the default.
    if (auto text = environmentValue("PLATFORM_SYSTEM_VERSION"))
        if (auto version = parseOperatingSystemVersion(*text))
            return *version;
    return kDefaultSystemVersion;
}

bool NSProcessInfo::isOperatingSystemAtLeastVersion(NSOperatingSystemVersion version) const
{
    auto current = operatingSystemVersion();
    // The first part that differs decides: 15.5.0 is at least 15.4.9 because 5 exceeds 4, and the
    // patch is not looked at.
    if (current.majorVersion != version.majorVersion)
        return current.majorVersion > version.majorVersion;
    if (current.minorVersion != version.minorVersion)
        return current.minorVersion > version.minorVersion;
    return current.patchVersion >= version.patchVersion;
}

std::string NSProcessInfo::operatingSystemVersionString() const
{
    auto v = operatingSystemVersion();
    return fmt::format("Version {}.{}.{}", v.majorVersion, v.minorVersion, v.patchVersion);
}

void NSProcessInfo::setOperatingSystemVersionForTesting(std::optional<NSOperatingSystemVersion> version)
{
    m_versionOverride = version;
}
