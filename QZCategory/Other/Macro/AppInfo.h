#pragma once

#include "NSProcessInfo.h"
#include "RawValue.h"
#include "Value.h"

#include <optional>
#include <string>

// What the running program knows about itself, the person at the console and the system version.
// Values marked "once" are computed on first use (thread-safe) and kept for the life of the process;
// the others are computed on every call. Each executable has its own copies: inside the plug-in the main
// bundle is the plug-in's bundle.

// once: the environment holds APP_SANDBOX_CONTAINER_ID (any value, also empty).
bool kAppIsSanbox();
// each call: the last user-domain search path of the documents, library and caches folder; "" when none.
std::string kDocumentPath();
std::string kLibraryPath();
std::string kCachePath();
// each call: the main bundle's resource of exactly that file name.
std::optional<std::string> BundlePath(const std::string& resourceFileName);
// once: CFBundleShortVersionString / CFBundleVersion of the main bundle ("" when missing).
const std::string& kAPP_Version();
const std::string& kAPP_Build_Number();
// once: the display name (see AppDisplayName).
const std::string& kApp_Name();
// once: the main bundle's identifier, "" when it has none.
const std::string& kBundle_Id();
// once: "major.minor.patch" of the running system.
const std::string& kSystem_OS_Version();

// each call: the short name of the user at the console, none for the login window. On Linux the console
// user is the owner of this session: the login of the current uid in the password database.
std::optional<std::string> GUIUserName();
// each call: the last path component of the console user's home folder (from the password database).
std::optional<std::string> GUIUserDisplayName();

// How the running copy was signed; the raw value is the display text.
enum class AppEnvironment { appStore, testFlight, developerID, adHoc, development, other };
std::string rawValue(AppEnvironment environment);
// The whole text must match exactly (letter case included).
template <> std::optional<AppEnvironment> fromRaw<AppEnvironment>(const std::string& raw);

// once: read from "/usr/bin/codesign -dv --verbose=4 <bundle>"; `other` when that cannot tell.
AppEnvironment AppRunningEnvironment();
// once: AppRunningEnvironment is testFlight or development.
bool IsTesting();

// The first text among localised CFBundleDisplayName, plain CFBundleDisplayName, localised CFBundleName
// and plain CFBundleName; values of another kind count as missing; "" when none.
std::string AppDisplayName(const Dictionary& localizedInfo, const Dictionary& info);
// The channel a code-signing report names (its "Authority" lines, the last match deciding); `other` for a
// failed run. Fills `logLine` with what the caller logs for a failed run.
AppEnvironment AppEnvironmentFromSigningReport(int exitStatus, const std::string& report, std::string* logLine);
// The console-user rules over the platform's answers: "loginWindow" (exactly) and no answer give none.
std::optional<std::string> ConsoleUserName(const std::optional<std::string>& storeAnswer);
std::optional<std::string> HomeFolderName(
    const std::optional<std::string>& storeAnswer, const std::optional<std::string>& homeDirectory);

// Version texts: fields between "." that are whole decimal integers, the first three as major, minor,
// patch (missing ones 0); none without any integer.
std::optional<NSOperatingSystemVersion> OperatingSystemVersionFromText(const std::string& text);

struct OS {
    // once: the running system is 26.0.0 or later.
    static bool is26OrLater();
    // once: the same text as kSystem_OS_Version.
    static const std::string& currentVersion();
    // The running system is at least the version; false when the text holds none.
    static bool sameOrLater(const std::string& than);
    // min <= running version < max; false when either text holds none.
    static bool between(const std::string& min, const std::string& max);
};

bool operator==(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right);
bool operator<(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right);
bool operator<=(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right);
bool operator>(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right);
bool operator>=(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right);
