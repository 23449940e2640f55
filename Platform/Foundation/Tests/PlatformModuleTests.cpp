/*
 * Checks that PlatformModule returns the same table pointer when a module is loaded twice, and
 * that a missing module gives null and logs a single message over two lookups.
 */
#include "HTTPModule.h"
#include "PlatformModule.h"
#include "SystemLog.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformModule, LoadsAModuleOfTheBuildAndLogsOneThatIsMissing)
{
    auto* http = PlatformModule::load<HTTPModule>("PlatformHTTP");
    ASSERT_TRUE(http);
    EXPECT_TRUE(http->get);
    EXPECT_EQ(PlatformModule::load<HTTPModule>("PlatformHTTP"), http);

    std::vector<std::string> messages;
    SystemLog::setSink([&](const SystemLog::Entry& entry) { messages.push_back(entry.message); });
    TemporaryDirectory empty;
    {
        ScopedEnvironment folder("PLATFORM_MODULES_DIR", empty.path().c_str());
        EXPECT_FALSE(PlatformModule::table("PlatformMissing"));
        // Once: a missing module is not looked up again.
        EXPECT_FALSE(PlatformModule::table("PlatformMissing"));
    }
    // The sink captures the local vector by reference, so it is cleared before the assertion below
    // can return early and leave it installed.
    SystemLog::setSink(nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("libPlatformMissing.so could not be loaded"), std::string::npos) << messages[0];
}

} // namespace
