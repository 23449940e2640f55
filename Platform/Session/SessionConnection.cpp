/*
 * Builds the shared helpers of a connection on its virtual request: the application lookup and the
 * two launching requests, which attach a filtered copy of this process's environment. The count of
 * unreached requests is one atomic for the whole process, shared by all connections and threads.
 */
#include "SessionConnection.h"

#include "ApplicationLookupCache.h"

#include <atomic>
#include <set>
#include <string_view>
#include <unistd.h>

extern char** environ;

namespace {

bool isLaunchVariable(const std::string& name)
{
    static const std::set<std::string> names { "HOME", "USER", "LOGNAME", "PATH", "SHELL", "TMPDIR", "TZ", "LANG",
        "LANGUAGE", "http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY",
        "NO_PROXY" };
    auto startsWith = [&](std::string_view prefix) { return name.compare(0, prefix.size(), prefix) == 0; };
    auto endsWith = [&](std::string_view suffix) {
        // Something must precede the suffix: "ASAN_OPTIONS" (12 characters against 11) passes, a
        // bare "SAN_OPTIONS" does not.
        return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return names.count(name) || startsWith("LC_") || startsWith("XDG_") || startsWith("PLATFORM_")
        || endsWith("SAN_OPTIONS");
}

} // namespace

std::optional<SessionConnection::ApplicationsByIdentifier> SessionConnection::applicationsWithIdentifiers(
    const std::vector<std::string>& bundleIdentifiers)
{
    std::string error;
    return ApplicationLookupCache::ask(
        bundleIdentifiers,
        [this](const std::string& op, const Dictionary& arguments) { return request(op, arguments); }, error);
}

Value SessionConnection::launchEnvironment()
{
    Dictionary environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string line(*entry);
        auto equals = line.find('=');
        // Only the first equals sign splits, so "no_proxy=a=b" gives the value "a=b". Entries
        // without a name or without an equals sign are skipped.
        if (equals != std::string::npos && equals > 0 && isLaunchVariable(line.substr(0, equals)))
            environment[line.substr(0, equals)] = Value(line.substr(equals + 1));
    }
    return environment;
}

namespace {
std::atomic<std::uint64_t> s_unreached { 0 };
}

std::uint64_t SessionConnection::unreachedCount() { return s_unreached.load(); }

void SessionConnection::noteUnreached() { ++s_unreached; }

SessionResult SessionConnection::openURL(const std::string& url)
{
    return request("openURL", { { "url", Value(url) }, { "environment", launchEnvironment() } });
}

SessionResult SessionConnection::launchApplication(const Dictionary& arguments)
{
    Dictionary withEnvironment = arguments;
    // Replaces any "environment" the caller put in the arguments, so the filter in
    // isLaunchVariable applies here as well.
    withEnvironment["environment"] = launchEnvironment();
    return request("launchApplication", withEnvironment);
}
