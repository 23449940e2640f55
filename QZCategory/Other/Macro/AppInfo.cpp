/*
 * Answers questions about the running app, its user, its signing and the system version. Facts
 * that stay fixed while the process runs are worked out on the first call and kept in function
 * statics; folder paths and user names are looked up afresh. The parsing and choosing is done by
 * functions that take their input as arguments, and the ones without arguments feed them real data
 * from the bundle, the password database or codesign.
 */
#include "AppInfo.h"

#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSTask.h"
#include "QZLog.h"

#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

namespace {

void logLine(const std::string& text) { QZLOG(text); }

// Takes the last path found, or an empty string when there is none.
std::string lastSearchPath(NSSearchPathDirectory directory)
{
    auto paths = NSSearchPathForDirectoriesInDomains(directory, NSSearchPathDomainMask::User, true);
    return paths.empty() ? std::string() : paths.back();
}

// A missing key and a value that is not a string both give an empty string.
std::string infoString(const char* key)
{
    auto& info = NSBundle::mainBundle()->infoDictionary();
    if (auto it = info.find(key); it != info.end() && it->second.string())
        return *it->second.string();
    return {};
}

// Decodes each sequence to its code point and refuses stray continuation bytes, cut-off sequences,
// overlong forms, surrogates and values above 0x10FFFF. Empty data is valid.
bool isValidUTF8(const Data& bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = bytes[i];
        size_t length;
        std::uint32_t codePoint;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            codePoint = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            codePoint = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // Has to come before the loop, which reads up to length - 1 bytes past the lead byte.
        if (i + length > bytes.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E5 BD 93 goes from 0x5 to 0x17D to 0x5F53.
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        // Indexed by sequence length, the smallest code point that needs that many bytes. C0 80
        // decodes to 0, below 0x80, and is refused.
        static constexpr std::uint32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (codePoint < minimum[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Text of blanks alone gives an empty string; blanks inside the text stay.
std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\n\r\v\f";
    auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// The platform's console user: on Linux the owner of this session, the login of the current uid.
std::optional<std::string> consoleUserAnswer()
{
    // getpwuid returns storage that a later call may overwrite, so the name is copied out at once.
    if (auto* entry = getpwuid(getuid()); entry && entry->pw_name)
        return std::string(entry->pw_name);
    return std::nullopt;
}

std::optional<std::string> consoleUserHome()
{
    if (auto* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return std::string(entry->pw_dir);
    return std::nullopt;
}

// Accepts an optional sign followed by digits and nothing else. The digits are checked first
// because strtol alone would skip leading blanks. An empty field or a lone sign fails.
bool wholeInteger(const std::string& field, long& value)
{
    size_t start = (field[0] == '+' || field[0] == '-') ? 1 : 0;
    if (start == field.size())
        return false;
    for (size_t i = start; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
    }
    // strtol reports a number out of range through errno and does not reset it, so it is cleared
    // beforehand.
    errno = 0;
    char* end = nullptr;
    value = std::strtol(field.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

NSOperatingSystemVersion runningVersion() { return NSProcessInfo::processInfo()->operatingSystemVersion(); }

} // namespace

bool kAppIsSanbox()
{
    // The variable's presence decides, not its content.
    static const bool value = std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr;
    return value;
}

std::string kDocumentPath() { return lastSearchPath(NSSearchPathDirectory::Document); }
std::string kLibraryPath() { return lastSearchPath(NSSearchPathDirectory::Library); }
std::string kCachePath() { return lastSearchPath(NSSearchPathDirectory::Caches); }

std::optional<std::string> BundlePath(const std::string& resourceFileName)
{
    return NSBundle::mainBundle()->pathForResource(resourceFileName, "");
}

const std::string& kAPP_Version()
{
    // The static keeps the returned reference valid for the rest of the process.
    static const std::string value = infoString("CFBundleShortVersionString");
    return value;
}

const std::string& kAPP_Build_Number()
{
    static const std::string value = infoString("CFBundleVersion");
    return value;
}

const std::string& kApp_Name()
{
    static const std::string value = [] {
        auto bundle = NSBundle::mainBundle();
        return AppDisplayName(bundle->localizedInfoDictionary(), bundle->infoDictionary());
    }();
    return value;
}

const std::string& kBundle_Id()
{
    static const std::string value = NSBundle::mainBundle()->bundleIdentifier().value_or("");
    return value;
}

const std::string& kSystem_OS_Version()
{
    static const std::string value = [] {
        auto version = runningVersion();
        return fmt::format("{}.{}.{}", version.majorVersion, version.minorVersion, version.patchVersion);
    }();
    return value;
}

std::optional<std::string> GUIUserName() { return ConsoleUserName(consoleUserAnswer()); }

std::optional<std::string> GUIUserDisplayName() { return HomeFolderName(consoleUserAnswer(), consoleUserHome()); }

// These texts go into the log and are also what fromRaw compares with, so they have to stay
// distinct.
std::string rawValue(AppEnvironment environment)
{
    switch (environment) {
    case AppEnvironment::appStore:
        return "App store";
    case AppEnvironment::testFlight:
        return "TestFlight";
    case AppEnvironment::developerID:
        return "Developer ID";
    case AppEnvironment::adHoc:
        return "Ad Hoc";
    case AppEnvironment::development:
        return "Development";
    case AppEnvironment::other:
        return "Other";
    }
    // Reached when the value matches no enumerator, which a cast can produce.
    return "Other";
}

template <> std::optional<AppEnvironment> fromRaw<AppEnvironment>(const std::string& raw)
{
    // A new enumerator has to be added here as well, or its text will not be read back. The
    // comparison is exact, including case.
    for (auto candidate : { AppEnvironment::appStore, AppEnvironment::testFlight, AppEnvironment::developerID,
             AppEnvironment::adHoc, AppEnvironment::development, AppEnvironment::other }) {
        if (rawValue(candidate) == raw)
            return candidate;
    }
    return std::nullopt;
}

// Looks through the report's lines that start with Authority and compares the text after the last
// equals sign. An unknown authority leaves the result alone, so a Developer ID Application line
// followed by a root certificate line still gives developerID; of several known ones the last
// wins. Inside this function the logLine parameter hides the free function of that name.
AppEnvironment AppEnvironmentFromSigningReport(int exitStatus, const std::string& report, std::string* logLine)
{
    if (exitStatus != 0) {
        if (logLine)
            *logLine = "Get AppRunningEnvironment error: " + report;
        return AppEnvironment::other;
    }
    auto result = AppEnvironment::other;
    size_t start = 0;
    // With <= a last line without a newline is still handled; start then becomes size + 1 and ends
    // the loop.
    while (start <= report.size()) {
        auto end = report.find('\n', start);
        if (end == std::string::npos)
            end = report.size();
        auto line = report.substr(start, end - start);
        start = end + 1;
        if (line.rfind("Authority", 0) != 0)
            continue;
        auto equals = line.find_last_of('=');
        auto value = equals == std::string::npos ? line : line.substr(equals + 1);
        // The first two names must match in full, the other three as prefixes, because those
        // certificates carry a holder's name after them.
        if (value == "Apple Mac OS Application Signing")
            result = AppEnvironment::appStore;
        else if (value == "TestFlight Beta Distribution")
            result = AppEnvironment::testFlight;
        else if (value.rfind("Developer ID Application", 0) == 0)
            result = AppEnvironment::developerID;
        else if (value.rfind("Apple Distribution", 0) == 0)
            result = AppEnvironment::adHoc;
        else if (value.rfind("Apple Development", 0) == 0)
            result = AppEnvironment::development;
    }
    return result;
}

// Runs codesign once and keeps the answer. The first call waits for the tool to finish, and other
// threads calling meanwhile wait for that result.
AppEnvironment AppRunningEnvironment()
{
    static const AppEnvironment value = [] {
        // codesign writes its details to standard error, so both streams are collected together.
        auto run = NSTask::runAndCollect({ .launchPath = "/usr/bin/codesign",
            .arguments = { "-dv", "--verbose=4", NSBundle::mainBundle()->bundlePath() },
            .combineOutput = true });
        if (!run.launched) {
            logLine("Get AppRunningEnvironment error: " + run.error.localizedDescription);
            return AppEnvironment::other;
        }
        // Output that is not valid UTF-8 leaves the report empty, which gives other when the run
        // succeeded.
        std::string report;
        if (isValidUTF8(run.standardOutput))
            report = trimmed(std::string(run.standardOutput.begin(), run.standardOutput.end()));
        // A child killed by a signal did not finish its report: treat it as a failed run.
        int status = run.terminationReason == NSTaskTerminationReason::Exit ? run.terminationStatus
                                                                            : 128 + run.terminationStatus;
        std::string failure;
        auto result = AppEnvironmentFromSigningReport(status, report, &failure);
        // The failure text has a fixed beginning, so it is non-empty after a failed run even if
        // the report is empty.
        if (!failure.empty()) {
            logLine(failure);
            return result;
        }
        logLine("当前App的运行环境为：" + rawValue(result));
        return result;
    }();
    return value;
}

// The first call may run codesign through AppRunningEnvironment.
bool IsTesting()
{
    static const bool value = [] {
        auto environment = AppRunningEnvironment();
        return environment == AppEnvironment::testFlight || environment == AppEnvironment::development;
    }();
    return value;
}

// A display name in either dictionary goes before a plain name, and within each pair the localised
// one goes first. Values that are not strings are passed over.
std::string AppDisplayName(const Dictionary& localizedInfo, const Dictionary& info)
{
    const std::pair<const Dictionary*, const char*> order[] = {
        { &localizedInfo, "CFBundleDisplayName" },
        { &info, "CFBundleDisplayName" },
        { &localizedInfo, "CFBundleName" },
        { &info, "CFBundleName" },
    };
    for (auto& [dictionary, key] : order) {
        if (auto it = dictionary->find(key); it != dictionary->end() && it->second.string())
            return *it->second.string();
    }
    return {};
}

// loginWindow stands for nobody being logged in and becomes no name; the match is case-sensitive.
std::optional<std::string> ConsoleUserName(const std::optional<std::string>& storeAnswer)
{
    if (!storeAnswer || *storeAnswer == "loginWindow")
        return std::nullopt;
    return storeAnswer;
}

// Without a console user there is no folder name, even if a home directory is known. Otherwise it
// is the part after the last slash: /home/user1 gives user1.
std::optional<std::string> HomeFolderName(
    const std::optional<std::string>& storeAnswer, const std::optional<std::string>& homeDirectory)
{
    if (!ConsoleUserName(storeAnswer) || !homeDirectory)
        return std::nullopt;
    auto slash = homeDirectory->find_last_of('/');
    return slash == std::string::npos ? *homeDirectory : homeDirectory->substr(slash + 1);
}

// Reads up to three numbers split by dots and fills missing ones with 0, so 14.5 becomes 14.5.0. A
// field that is not an integer is dropped and the later ones move up: 26.x.1 becomes 26.1.0. Text
// without a number gives none.
std::optional<NSOperatingSystemVersion> OperatingSystemVersionFromText(const std::string& text)
{
    std::vector<long> numbers;
    size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('.', start);
        if (end == std::string::npos)
            end = text.size();
        auto field = text.substr(start, end - start);
        start = end + 1;
        long value;
        // value is set when wholeInteger returns true, and it is not read otherwise.
        if (!field.empty() && wholeInteger(field, value))
            numbers.push_back(value);
    }
    if (numbers.empty())
        return std::nullopt;
    return NSOperatingSystemVersion { numbers[0], numbers.size() > 1 ? numbers[1] : 0,
        numbers.size() > 2 ? numbers[2] : 0 };
}

bool OS::is26OrLater()
{
    static const bool value = NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 26, 0, 0 });
    return value;
}

const std::string& OS::currentVersion()
{
    static const std::string value = kSystem_OS_Version();
    return value;
}

// Text without a version number gives false, not an error.
bool OS::sameOrLater(const std::string& than)
{
    auto version = OperatingSystemVersionFromText(than);
    return version && NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion(*version);
}

// The lower bound is included and the upper one is not: from 14 to 15 holds on 14.6.1 but not on
// 15.0.0. An unreadable bound gives false.
bool OS::between(const std::string& min, const std::string& max)
{
    auto low = OperatingSystemVersionFromText(min);
    auto high = OperatingSystemVersionFromText(max);
    if (!low || !high)
        return false;
    auto running = runningVersion();
    return running >= *low && running < *high;
}

bool operator==(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right)
{
    return left.majorVersion == right.majorVersion && left.minorVersion == right.minorVersion
        && left.patchVersion == right.patchVersion;
}

// Compares numbers, the first differing part deciding, so 14.10.0 comes after 14.9.5, which a text
// comparison would reverse.
bool operator<(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right)
{
    if (left.majorVersion != right.majorVersion)
        return left.majorVersion < right.majorVersion;
    if (left.minorVersion != right.minorVersion)
        return left.minorVersion < right.minorVersion;
    return left.patchVersion < right.patchVersion;
}

// This and the next two derive from the operator above, so the ordering rule lives in one place.
bool operator<=(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right) { return !(right < left); }

bool operator>(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right) { return right < left; }

bool operator>=(const NSOperatingSystemVersion& left, const NSOperatingSystemVersion& right) { return !(left < right); }
