/*
 * Checks how application facts are read: names and versions from a bundle, the kind of
 * distribution from a signing report, user names, system versions and home folders. Rules that
 * depend on their arguments alone run through case tables. Values read from the process are tested
 * by overriding shared state, such as the main bundle path or the system version. Those overrides
 * outlast the statement that sets them, so a scope object or a closing call undoes them.
 */
#include "AppInfo.h"
#include "NSBundle.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <gtest/gtest.h>

namespace {

// Sets the emulated system version for one scope.
class ScopedSystemVersion {
public:
    explicit ScopedSystemVersion(NSOperatingSystemVersion version)
    {
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(version);
    }
    // Clears the override instead of restoring an earlier one, so these scopes must follow one
    // another and not nest.
    ~ScopedSystemVersion() { NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt); }
};

} // namespace

TEST(AppInfo, DisplayNamePrefersLocalisedDisplayNameThenPlainThenBundleNames)
{
    // For the same key the localised dictionary is asked before the plain one. A value that is not
    // text counts as absent: the number 5 is passed over and the search goes on to "Bundle".
    struct Case {
        const char* name;
        Dictionary localized;
        Dictionary plain;
        std::string expected;
    } cases[] = {
        { "localised display name", { { "CFBundleDisplayName", "本地" } },
            { { "CFBundleDisplayName", "Plain" }, { "CFBundleName", "Bundle" } }, "本地" },
        { "plain display name", {}, { { "CFBundleDisplayName", "Plain" }, { "CFBundleName", "Bundle" } }, "Plain" },
        { "localised bundle name wins over plain", { { "CFBundleName", "Loc" } }, { { "CFBundleName", "Bundle" } },
            "Loc" },
        { "non-text value skipped", { { "CFBundleDisplayName", 5 } }, { { "CFBundleName", "Bundle" } }, "Bundle" },
        { "nothing", {}, {}, "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppDisplayName(c.localized, c.plain), c.expected);
    }
}

TEST(AppInfo, MainBundleValuesAndResources)
{
    TemporaryDirectory folder;
    TestBundle bundle(folder / "Demo.app");
    bundle
        .setInfo({ { "CFBundleIdentifier", "com.example.demo" }, { "CFBundleShortVersionString", "2.3" },
            { "CFBundleVersion", "45" }, { "CFBundleName", "Demo" } })
        .writeStrings("en", "InfoPlist", "\"CFBundleDisplayName\" = \"Demo Display\";")
        .writeResource("Sound.aiff", "x");
    // Set after the files are written, so the bundle is complete before anything is read from it.
    NSBundle::setMainBundlePathForTesting(bundle.path());
    // The name comes from the English InfoPlist strings, although the plain information holds only
    // the bundle name "Demo".
    EXPECT_EQ(kApp_Name(), "Demo Display");
    EXPECT_EQ(kAPP_Version(), "2.3");
    EXPECT_EQ(kAPP_Build_Number(), "45");
    EXPECT_EQ(kBundle_Id(), "com.example.demo");
    EXPECT_EQ(BundlePath("Sound.aiff"), bundle.resourcePath() + "/Sound.aiff");
    // The resource has to be named with its extension; "Sound" alone does not find Sound.aiff.
    EXPECT_EQ(BundlePath("Sound"), std::nullopt);
    // No scope object guards this override, so it is removed here, after the last lookup that
    // needs it.
    NSBundle::setMainBundlePathForTesting(std::nullopt);
}

TEST(AppInfo, SigningReportAuthorityLinesDecideTheLastMatchWinning)
{
    // Authority lines are read in order and a recognised one replaces the result so far, while an
    // unrecognised one leaves it alone. In the first case the two certificate authority lines
    // after the signing line therefore do not undo appStore. A non-zero status gives other
    // whatever the report says.
    struct Case {
        const char* name;
        int status;
        std::string report;
        AppEnvironment expected;
    } cases[] = {
        { "app store first, others unknown", 0,
            "Executable=/x\nAuthority=Apple Mac OS Application Signing\nAuthority=Apple Worldwide Developer Relations "
            "Certification Authority\nAuthority=Apple Root CA",
            AppEnvironment::appStore },
        { "later match replaces earlier", 0,
            "Authority=Developer ID Application: Maker (ABC)\nAuthority=Apple Development: me (X)",
            AppEnvironment::development },
        { "test flight", 0, "Authority=TestFlight Beta Distribution", AppEnvironment::testFlight },
        { "ad hoc", 0, "Authority=Apple Distribution: Maker", AppEnvironment::adHoc },
        { "value after the last =", 0, "Authority=a=Apple Mac OS Application Signing", AppEnvironment::appStore },
        { "exact match only", 0, "Authority=Apple Mac OS Application Signing (x)", AppEnvironment::other },
        { "indented line is no Authority line", 0, " Authority=TestFlight Beta Distribution", AppEnvironment::other },
        { "no Authority line", 0, "code object is not signed at all", AppEnvironment::other },
        { "failed run", 1, "Authority=Apple Mac OS Application Signing", AppEnvironment::other },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        EXPECT_EQ(AppEnvironmentFromSigningReport(c.status, c.report, &log), c.expected);
        // The log text is written for a failed run only; a report that merely names no known
        // authority leaves it empty.
        EXPECT_EQ(log.empty(), c.status == 0);
    }
    std::string log;
    AppEnvironmentFromSigningReport(1, "not signed", &log);
    EXPECT_EQ(log, "Get AppRunningEnvironment error: not signed");
}

TEST(AppInfo, RunningEnvironmentWithoutTheSigningToolIsOther)
{
    ScopedEnvironment tools("PLATFORM_TOOLS_DIR", nullptr);
    EXPECT_EQ(AppRunningEnvironment(), AppEnvironment::other);
    EXPECT_FALSE(IsTesting());
}

TEST(AppInfo, EnvironmentRawValuesAreExact)
{
    EXPECT_EQ(rawValue(AppEnvironment::appStore), "App store");
    EXPECT_EQ(rawValue(AppEnvironment::developerID), "Developer ID");
    EXPECT_EQ(fromRaw<AppEnvironment>("Ad Hoc"), AppEnvironment::adHoc);
    // Matching respects case: the raw value is "App store" with a small s, so this spelling finds
    // nothing.
    EXPECT_EQ(fromRaw<AppEnvironment>("App Store"), std::nullopt);
    EXPECT_EQ(fromRaw<AppEnvironment>(""), std::nullopt);
}

TEST(AppInfo, ConsoleUserRules)
{
    EXPECT_EQ(ConsoleUserName(std::nullopt), std::nullopt);
    // This exact spelling means that nobody is logged in; the next line shows that a capital L
    // makes it an ordinary name.
    EXPECT_EQ(ConsoleUserName("loginWindow"), std::nullopt);
    EXPECT_EQ(ConsoleUserName("LoginWindow"), "LoginWindow");
    EXPECT_EQ(HomeFolderName("alice", "/Users/alice"), "alice");
    // The name is what follows the last slash, so a trailing slash leaves an empty text, not a
    // missing value.
    EXPECT_EQ(HomeFolderName("alice", "/Users/alice/"), "");
    EXPECT_EQ(HomeFolderName("alice", std::nullopt), std::nullopt);
    // The console user is checked first: with nobody logged in, the home path is not used.
    EXPECT_EQ(HomeFolderName("loginWindow", "/Users/alice"), std::nullopt);
    EXPECT_TRUE(GUIUserName().has_value());
}

TEST(AppInfo, VersionTextsAndComparisons)
{
    // Parts that are not numbers are dropped and later ones move up, so "10.x.3" reads as 10.3.0
    // and "14..6" as 14.6.0. Missing parts become 0, a fourth part is ignored, and a text without
    // any number has no version.
    struct Case {
        const char* text;
        std::optional<NSOperatingSystemVersion> version;
    } cases[] = {
        { "26", NSOperatingSystemVersion { 26, 0, 0 } },
        { "10.15.7.1", NSOperatingSystemVersion { 10, 15, 7 } },
        { "10.x.3", NSOperatingSystemVersion { 10, 3, 0 } },
        { "14..6", NSOperatingSystemVersion { 14, 6, 0 } },
        { "", std::nullopt },
        { ".", std::nullopt },
        { "abc", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto version = OperatingSystemVersionFromText(c.text);
        // Stops the test on a mismatch, since the comparison below dereferences both optionals.
        ASSERT_EQ(version.has_value(), c.version.has_value());
        if (version) {
            EXPECT_TRUE(*version == *c.version);
        }
        // 15.5 lies between the valid bounds 1 and 99, so a false answer below can come only from
        // the unreadable text, whichever end of the range it stands at.
        ScopedSystemVersion running({ 15, 5, 0 });
        if (!c.version) {
            EXPECT_FALSE(OS::sameOrLater(c.text) || OS::between(c.text, "99") || OS::between("1", c.text));
        }
    }

    NSOperatingSystemVersion v14 { 14, 0, 0 }, v141 { 14, 1, 0 }, v15 { 15, 0, 0 }, v1461 { 14, 6, 1 };
    EXPECT_TRUE(v14 < v141 && v141 < v15);
    EXPECT_TRUE(v1461 >= v1461 && v1461 <= v1461 && (v1461 == NSOperatingSystemVersion { 14, 6, 1 }));
    EXPECT_FALSE(v1461 > v1461);
    EXPECT_FALSE(v14 == v141);
}

TEST(AppInfo, SameOrLaterAndBetweenReadTheRunningVersion)
{
    {
        ScopedSystemVersion running({ 12, 7, 6 });
        EXPECT_TRUE(OS::between("12", "13"));
        // The upper bound is excluded, so equal bounds form an empty range. For the same reason
        // 13.0.0 is not between 12 and 13 further down.
        EXPECT_FALSE(OS::between("12", "12"));
        EXPECT_TRUE(OS::sameOrLater("12.7.6"));
        EXPECT_FALSE(OS::sameOrLater("12.7.7"));
        EXPECT_FALSE(OS::sameOrLater("26"));
    }
    {
        ScopedSystemVersion running({ 13, 0, 0 });
        EXPECT_FALSE(OS::between("12", "13"));
    }
    // Both version overrides have ended here, so the two sides are compared on the version
    // reported without one.
    EXPECT_EQ(OS::sameOrLater("26"), OS::is26OrLater());
    EXPECT_EQ(OS::currentVersion(), kSystem_OS_Version());
}

TEST(AppInfo, UserFoldersFollowTheHome)
{
    ScopedPlatformHome home;
    EXPECT_EQ(kDocumentPath(), home.home() + "/Documents");
    EXPECT_TRUE(kCachePath().ends_with("/Library/Caches"));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(kCachePath().rfind(home.home(), 0), 0u);
    EXPECT_EQ(kLibraryPath() + "/Caches", kCachePath());
}
