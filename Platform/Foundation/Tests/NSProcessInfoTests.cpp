/*
 * Checks the emulated system version and the capture of log entries. Both depend on state shared
 * by the whole process, so each test puts back what it changed before it ends.
 */
#include "NSProcessInfo.h"
#include "SystemLog.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

TEST(NSProcessInfo, EmulatedSystemVersionComesFromTheSettingOrTheTestOverride)
{
    auto info = NSProcessInfo::processInfo();
    {
        ScopedEnvironment version("PLATFORM_SYSTEM_VERSION", "26.1");
        auto v = info->operatingSystemVersion();
        EXPECT_EQ(v.majorVersion, 26);
        EXPECT_EQ(v.minorVersion, 1);
        EXPECT_EQ(v.patchVersion, 0);
        // Versions compare by major, then minor, then patch number. 26.1 counts as 26.1.0, which
        // is above 26.0.0 but below 26.1.1.
        EXPECT_TRUE(info->isOperatingSystemAtLeastVersion({ 26, 0, 0 }));
        EXPECT_FALSE(info->isOperatingSystemAtLeastVersion({ 26, 1, 1 }));
    }
    {
        ScopedEnvironment version("PLATFORM_SYSTEM_VERSION", "garbage");
        EXPECT_EQ(info->operatingSystemVersion().majorVersion, NSProcessInfo::kDefaultSystemVersion.majorVersion);
        // The override wins over the setting, which is still unreadable here. It has to be cleared
        // afterwards, or later tests in the process would see 14.6.1.
        info->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 14, 6, 1 });
        EXPECT_EQ(info->operatingSystemVersionString(), "Version 14.6.1");
        info->setOperatingSystemVersionForTesting(std::nullopt);
    }
}

TEST(SystemLog, CapturedEntriesKeepTheirDestination)
{
    std::vector<SystemLog::Entry> entries;
    // The sink refers to the local vector, so it must be removed before this test returns.
    SystemLog::setSink([&](const SystemLog::Entry& entry) { entries.push_back(entry); });
    NSLog("console line");
    SystemLog::unified("com.example", "QZLog", "unified line");
    SystemLog::setSink(nullptr);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, SystemLog::Entry::Kind::Console);
    EXPECT_EQ(entries[0].message, "console line");
    EXPECT_EQ(entries[1].subsystem, "com.example");
    EXPECT_EQ(entries[1].category, "QZLog");
}
