/*
 * Builds a snapshot of a process from the session's dictionary and looks snapshots up in the
 * workspace's list. The constructor tolerates missing or unusable entries by leaving the member
 * defaults in place. Both lookups ask the workspace on each call, while activate() sends the
 * process identifier back to the session as a request.
 */
#include "NSRunningApplication.h"

#include "NSBundle.h"
#include "NSWorkspace.h"
#include "Session.h"

namespace {
// Missing, not convertible to text and empty all come back as nullopt, so callers have a single
// "no value" case to test.
std::optional<std::string> nonEmptyText(const Dictionary& description, const std::string& key)
{
    auto found = description.find(key);
    auto text = found == description.end() ? std::nullopt : found->second.toString();
    return text && !text->empty() ? text : std::nullopt;
}
} // namespace

NSRunningApplication::NSRunningApplication(const Dictionary& description)
    : m_bundleIdentifier(nonEmptyText(description, "bundleIdentifier"))
    , m_localizedName(nonEmptyText(description, "name"))
{
    // A pid that is absent or not a number leaves 0.
    if (auto found = description.find("pid"); found != description.end())
        m_pid = static_cast<pid_t>(found->second.toInt64().value_or(0));
    // The second argument marks the path as a directory, which a bundle is; executableURL() passes
    // false for a plain file.
    if (auto path = nonEmptyText(description, "bundlePath"))
        m_bundleURL = NSURL::fileURLWithPath(*path, true);
    if (auto found = description.find("active"); found != description.end())
        m_active = found->second.toBool().value_or(false);
    if (auto found = description.find("activationPolicy"); found != description.end())
        m_activationPolicy = found->second.toInt64().value_or(0);
}

std::vector<std::shared_ptr<NSRunningApplication>> NSRunningApplication::runningApplicationsWithBundleIdentifier(
    const std::string& bundleIdentifier)
{
    std::vector<std::shared_ptr<NSRunningApplication>> result;
    for (auto& application : NSWorkspace::sharedWorkspace()->runningApplications()) {
        // The identifier is an optional, so an application without one does not match, even when
        // the argument is an empty string.
        if (application->bundleIdentifier() == bundleIdentifier)
            result.push_back(application);
    }
    return result;
}

std::shared_ptr<NSRunningApplication> NSRunningApplication::runningApplicationWithProcessIdentifier(pid_t pid)
{
    for (auto& application : NSWorkspace::sharedWorkspace()->runningApplications()) {
        if (application->processIdentifier() == pid)
            return application;
    }
    return nullptr;
}

// Resolved through the bundle on each call rather than stored. No bundle URL, no loadable bundle
// and no executable path each end in nullptr.
std::shared_ptr<NSURL> NSRunningApplication::executableURL() const
{
    if (!m_bundleURL)
        return nullptr;
    auto bundle = NSBundle::bundleWithPath(m_bundleURL->path());
    if (!bundle)
        return nullptr;
    auto path = bundle->executablePath();
    return path.empty() ? nullptr : NSURL::fileURLWithPath(path, false);
}

bool NSRunningApplication::activate()
{
    // Reports whether the request succeeded. m_active keeps its old value, so list the application
    // again to see the new state.
    return Session::request("activate", { { "pid", Value(std::int64_t(m_pid)) } }).ok();
}
