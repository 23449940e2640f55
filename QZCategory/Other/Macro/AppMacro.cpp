/*
 * Resolves a bundle identifier to one installed copy and builds the identifier-based queries on
 * that URL. AppUrl answers from the thread's lookup map while an AppLookupScope lives there and
 * asks the workspace otherwise. The choice among several copies reads each candidate's version
 * through the URL overloads, so it never comes back to AppUrl or touches the map being filled. The
 * launching functions ask the workspace directly and leave the map alone.
 */
#include "AppMacro.h"

#include "Async.h"
#include "NSBundle.h"
#include "NSProcessInfo.h"
#include "NSRunningApplication.h"
#include "NSWorkspace.h"
#include "PlatformPaths.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace {

constexpr const char* kXcodeDeveloperFolder = "/Library/Developer/Xcode/";

bool isAtLeast(long major) { return NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ major, 0, 0 }); }

// A copy without a readable version counts as "0", so it sorts behind one with "0.5" or "1.0" but
// can still be chosen.
std::string versionOf(const NSURL& url) { return AppVersion(url).value_or("0"); }

// With no applications folder known this is false for every path, and chosenAppUrl falls back to
// the highest version.
bool inSystemApplicationsFolder(const std::string& path)
{
    auto folders = PlatformPaths::applicationsDirectories();
    if (folders.empty())
        return false;
    auto folder = folders.front();
    return path.compare(0, folder.size(), folder) == 0;
}

// The answers of the thread's outermost AppLookupScope, or null outside one.
thread_local std::map<std::string, std::shared_ptr<NSURL>>* lookups = nullptr;

// Declared ahead because both lookUpAppUrl and the prefetching constructor need it; the definition
// reads versions through functions that come later.
std::shared_ptr<NSURL> chosenAppUrl(std::vector<std::shared_ptr<NSURL>> urls);

std::shared_ptr<NSURL> lookUpAppUrl(const std::string& bundleIdentifier)
{
    return chosenAppUrl(NSWorkspace::sharedWorkspace()->URLsForApplicationsWithBundleIdentifier(bundleIdentifier));
}

} // namespace

// Only a scope that finds no map installed publishes its own; a nested one leaves the pointer
// alone and its m_answers stays empty. The pointer is per thread, so a scope must end on the
// thread that made it.
AppLookupScope::AppLookupScope()
    : m_outermost(!lookups)
{
    if (m_outermost)
        lookups = &m_answers;
}

AppLookupScope::AppLookupScope(const std::vector<std::string>& bundleIdentifiers)
    : AppLookupScope()
{
    // The delegated constructor has already installed the map. A nested scope skips the request,
    // and its identifiers are looked up singly when AppUrl first meets them.
    if (!m_outermost || bundleIdentifiers.empty())
        return;
    for (auto& [identifier, urls] :
        NSWorkspace::sharedWorkspace()->URLsForApplicationsWithBundleIdentifiers(bundleIdentifiers))
        m_answers.emplace(identifier, chosenAppUrl(std::move(urls)));
}

AppLookupScope::~AppLookupScope()
{
    if (m_outermost)
        lookups = nullptr;
}

// Walks both texts together, taking a digit run on both sides as one number. "1.10" against "1.9"
// matches "1" and ".", then compares "10" with "9" and gives 1, where a plain text comparison
// would give -1.
int CompareVersionTexts(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB) {
            auto endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA])))
                ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB])))
                ++endB;
            auto runA = a.substr(i, endA - i), runB = b.substr(j, endB - j);
            // Without leading zeros the longer run is the larger number, so no conversion is
            // needed and long runs cannot overflow. For a run of zeros find_first_not_of gives
            // npos, which min cuts to the run's length: "00" becomes empty and equals "0".
            runA.erase(0, std::min(runA.find_first_not_of('0'), runA.size()));
            runB.erase(0, std::min(runB.find_first_not_of('0'), runB.size()));
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (auto order = runA.compare(runB))
                return order < 0 ? -1 : 1;
            i = endA;
            j = endB;
            continue;
        }
        // Reached when at least one side is not a digit; the byte values decide, so "1.0b" ranks
        // above "1.0.1" because 'b' is greater than '.'.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    // One text is used up with everything equal so far; the one with characters left is greater,
    // so "1.2.0" ranks above "1.2".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

std::shared_ptr<NSURL> AppUrl(const std::string& bundleIdentifier)
{
    if (!lookups)
        return lookUpAppUrl(bundleIdentifier);
    auto found = lookups->find(bundleIdentifier);
    // A null answer is stored as well, so an application that is not installed is also asked for
    // once per scope.
    if (found == lookups->end())
        found = lookups->emplace(bundleIdentifier, lookUpAppUrl(bundleIdentifier)).first;
    return found->second;
}

namespace {

// The copy AppUrl chooses among every installed one, in the registry's order.
std::shared_ptr<NSURL> chosenAppUrl(std::vector<std::shared_ptr<NSURL>> urls)
{
    // Before macOS 12 only the first entry counts: if it lies in Xcode's developer folder the
    // answer is null, even when other copies follow.
    if (!isAtLeast(12)) {
        // The system's single choice, the first.
        if (urls.empty() || urls.front()->path().find(kXcodeDeveloperFolder) != std::string::npos)
            return nullptr;
        return urls.front();
    }
    std::erase_if(urls, [](auto& url) { return url->path().find(kXcodeDeveloperFolder) != std::string::npos; });
    // Versions are read once per copy here, so the sort does not open bundles at each comparison.
    std::vector<std::pair<std::string, std::shared_ptr<NSURL>>> versioned;
    for (auto& url : urls)
        versioned.emplace_back(versionOf(*url), url);
    // Highest version first; the stable sort keeps the registry's order among equal versions.
    std::stable_sort(
        versioned.begin(), versioned.end(), [](auto& a, auto& b) { return CompareVersionTexts(a.first, b.first) > 0; });
    if (versioned.empty())
        return nullptr;
    // The first hit is the highest version inside the folder, and it wins over newer copies
    // elsewhere: 2.0 in the applications folder is chosen before 3.0 in another place.
    for (auto& [version, url] : versioned) {
        if (inSystemApplicationsFolder(url->path()))
            return url;
    }
    return versioned.front().second;
}

} // namespace

bool AppIsInstalled(const std::string& bundleIdentifier)
{
    auto url = AppUrl(bundleIdentifier);
    struct stat info;
    // The registry's answer alone is not enough; the bundle's path must also exist on disk at this
    // moment.
    return url && stat(url->path().c_str(), &info) == 0;
}

std::optional<std::string> AppInfoValue(const std::string& key, const NSURL& appUrl)
{
    auto bundle = NSBundle::bundleWithPath(appUrl.path());
    if (!bundle)
        return std::nullopt;
    auto& info = bundle->infoDictionary();
    auto found = info.find(key);
    if (found == info.end() || !found->second.string())
        return std::nullopt;
    return *found->second.string();
}

std::optional<std::string> AppInfoValue(const std::string& key, const std::string& bundleIdentifier)
{
    auto url = AppUrl(bundleIdentifier);
    return url ? AppInfoValue(key, *url) : std::nullopt;
}

std::optional<std::string> AppVersion(const NSURL& appUrl)
{
    return AppInfoValue("CFBundleShortVersionString", appUrl);
}

std::optional<std::string> AppVersion(const std::string& bundleIdentifier)
{
    return AppInfoValue("CFBundleShortVersionString", bundleIdentifier);
}

bool AppIsRunning(const std::string& bundleIdentifier)
{
    return !NSRunningApplication::runningApplicationsWithBundleIdentifier(bundleIdentifier).empty();
}

void RunAppWithName(const std::string& name, double delay, std::function<void()> success)
{
    bool running = false;
    for (auto& application : NSWorkspace::sharedWorkspace()->runningApplications()) {
        if (application->localizedName() && *application->localizedName() == name) {
            running = true;
            break;
        }
    }
    // When the launch is refused the function ends without calling `success`, and the caller gets
    // no other signal.
    if (!running && !NSWorkspace::sharedWorkspace()->launchApplication(name))
        return;
    if (!success)
        return;
    // The delay also applies when the application was already running. Without one, `success` runs
    // on the calling thread before this function returns.
    if (delay > 0)
        Async::after(delay, std::move(success));
    else
        success();
}

void RunAppWithBundleID(const std::string& bundleIdentifier, const std::optional<std::vector<std::string>>& arguments,
    bool activates, std::function<void(bool)> completion)
{
    auto call = [&completion](bool value) {
        if (completion)
            completion(value);
    };
    // An application that already runs is reported as success straight away; `arguments` and
    // `activates` have no effect on it.
    if (AppIsRunning(bundleIdentifier)) {
        call(true);
        return;
    }
    auto workspace = NSWorkspace::sharedWorkspace();
    if (!isAtLeast(11)) {
        call(workspace->launchAppWithBundleIdentifier(bundleIdentifier,
            activates ? NSWorkspaceLaunchDefault : NSWorkspaceLaunchDefault | NSWorkspaceLaunchWithoutActivation));
        return;
    }
    auto url = workspace->URLForApplicationWithBundleIdentifier(bundleIdentifier);
    if (!url) {
        call(false);
        return;
    }
    NSWorkspaceOpenConfiguration configuration { .activates = activates,
        .arguments = arguments.value_or(std::vector<std::string> {}) };
    // The handler captures its own copy of `completion`, since it may run after this function has
    // returned; `call` holds only a reference and must not be used there.
    workspace->openApplicationAtURL(*url, configuration,
        [completion](std::shared_ptr<NSRunningApplication> application, std::optional<NSError> error) {
            if (completion)
                completion(application && !error);
        });
}
