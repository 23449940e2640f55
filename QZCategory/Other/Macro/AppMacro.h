#pragma once

#include "NSURL.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Finding installed applications by bundle identifier, reading their information dictionaries, telling
// whether they run, and launching them. Stateless; any thread. "/Applications" is the platform's first
// applications folder.

// The chosen installed copy: on macOS 12 and later the highest version (a copy in /Applications first),
// never one inside Xcode's developer folder.
std::shared_ptr<NSURL> AppUrl(const std::string& bundleIdentifier);
bool AppIsInstalled(const std::string& bundleIdentifier);
std::optional<std::string> AppVersion(const std::string& bundleIdentifier);
std::optional<std::string> AppVersion(const NSURL& appUrl);
std::optional<std::string> AppInfoValue(const std::string& key, const std::string& bundleIdentifier);
std::optional<std::string> AppInfoValue(const std::string& key, const NSURL& appUrl);
bool AppIsRunning(const std::string& bundleIdentifier);
// Calls `success` once the application runs: a running one is left alone, another is launched by name.
// With a delay above 0 the closure runs on the main queue that much later, else at once.
void RunAppWithName(const std::string& name, double delay, std::function<void()> success = nullptr);
void RunAppWithBundleID(const std::string& bundleIdentifier,
    const std::optional<std::vector<std::string>>& arguments = std::nullopt, bool activates = true,
    std::function<void(bool)> completion = nullptr);

// While one lives on a thread, AppUrl (and so AppIsInstalled, AppVersion and AppInfoValue by identifier) on
// that thread answers each bundle identifier from its first lookup: what one menu asks, asked once. Scopes
// nest; the outermost one's answers are kept until it ends.
class AppLookupScope {
public:
    AppLookupScope();
    // Answers these identifiers at once, in one request, when it is the outermost scope.
    explicit AppLookupScope(const std::vector<std::string>& bundleIdentifiers);
    ~AppLookupScope();
    AppLookupScope(const AppLookupScope&) = delete;
    AppLookupScope& operator=(const AppLookupScope&) = delete;

private:
    std::map<std::string, std::shared_ptr<NSURL>> m_answers;
    bool m_outermost;
};

// Two version texts compared with numeric comparison of digit runs: negative, zero or positive.
int CompareVersionTexts(const std::string& a, const std::string& b);
