// Hand-offs between real processes through the session daemon: the recorder companion stand-in records
// what reaches it.
#include "CFNotificationCenter.h"
#include "CommandMacro.h"
#include "NSDistributedNotificationCenter.h"
#include "NSPasteboard.h"
#include "NSUserDefaults.h"
#include "PlatformTestFixture.h"
#include "RecorderBundle.h"
#include "Session.h"
#include "SessionDaemon.h"
#include "SocketSessionConnection.h"
#include "String+Path.h"
#include "TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Gives each test a throwaway home, a session daemon, this process's connection to it and a
// recorder application to hand things to. The members are optionals so that SetUp and TearDown
// decide the order in which they come and go.
class HandOff : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        // The home comes first and TearDown destroys it last, so the daemon and the recorder live
        // entirely within its lifetime.
        m_home.emplace();
        m_daemon.emplace();
        // A fatal failure here skips the test body, but TearDown still runs; resetting an optional
        // that was not filled yet does nothing.
        ASSERT_TRUE(m_daemon->isRunning());
        // With startDaemon off, the connection has to reach the daemon created just above instead
        // of bringing up another.
        auto connection = SocketSessionConnection::connect({ .startDaemon = false });
        ASSERT_TRUE(connection);
        Session::setCurrent(connection);
        // The tests lean on these options: a received "Ping" is answered with
        // "Ping__QZ__callback", and the value of HandOffKey and the general pasteboard are what
        // the recorder reports back.
        m_recorder.emplace(std::getenv("PLATFORM_APPLICATIONS_DIRS"),
            RecorderBundle::Options { .name = "Recorder",
                .identifier = "com.example.recorder",
                .schemes = { "recorder" },
                .notifications = { "Ping" },
                .replies = { { "Ping", Value("Ping__QZ__callback") } },
                .defaults = { { "-g", "HandOffKey" } },
                .pasteboards = { NSPasteboardNameGeneral } });
    }
    void TearDown() override
    {
        // The current session is dropped before the daemon goes, so nothing in this process keeps
        // using a connection whose other end has stopped.
        Session::setCurrent(nullptr);
        m_daemon.reset();
        m_recorder.reset();
        m_home.reset();
        PlatformTestFixture::TearDown();
    }
    // Gives an empty string both for a missing key and for a value without a string form, so a
    // malformed entry fails the comparison instead of throwing.
    static std::string text(const Dictionary& entry, const std::string& key)
    {
        auto found = entry.find(key);
        return found == entry.end() ? "" : found->second.toString().value_or("");
    }

    std::optional<ScopedPlatformHome> m_home;
    std::optional<SessionDaemon> m_daemon;
    std::optional<RecorderBundle> m_recorder;
};

TEST_F(HandOff, OpenUrlLaunchesTheApplicationAndTheNextURLReachesTheSameInstance)
{
    EXPECT_TRUE(OpenUrl("recorder://finderSync?index=1&password=secret"));
    auto first = m_recorder->waitFor("url");
    ASSERT_EQ(first.size(), 1u);
    // The query holds an ampersand, so an exact match shows that the address crossed both
    // processes in one piece.
    EXPECT_EQ(text(first[0], "url"), "recorder://finderSync?index=1&password=secret");
    EXPECT_TRUE(OpenUrl("recorder://second"));
    // Entries accumulate: asking for two returns the first URL again together with the second.
    auto both = m_recorder->waitFor("url", 2);
    ASSERT_EQ(both.size(), 2u);
    // The equal process ids and the single "launched" entry together show that the second URL went
    // to the running instance.
    EXPECT_EQ(both[0].at("pid").toInt64(), both[1].at("pid").toInt64());
    EXPECT_EQ(m_recorder->entries("launched").size(), 1u);
}

TEST_F(HandOff, PasteboardAndDefaultsWrittenHereAreReadThere)
{
    auto pasteboard = NSPasteboard::generalPasteboard();
    // A pasteboard has to be cleared before it is written, because that is how the writer takes
    // ownership of it.
    pasteboard->clearContents();
    ASSERT_TRUE(pasteboard->setString("copied text"));
    auto global = NSUserDefaults::globalDomainDefaults();
    global->setObject(Value("stored"), "HandOffKey");
    // The default has to leave this process before the recorder looks it up, so it is synchronized
    // before the URL is opened.
    ASSERT_TRUE(global->synchronize());

    ASSERT_TRUE(OpenUrl("recorder://dump"));
    auto pasteboards = m_recorder->waitFor("pasteboard");
    ASSERT_EQ(pasteboards.size(), 1u);
    EXPECT_EQ(text(pasteboards[0], "string"), "copied text");
    auto defaults = m_recorder->waitFor("defaults");
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(text(defaults[0], "value"), "stored");
}

// The observer pointer is the vector given at registration. A reply with n = 7 is stored as
// "Ping__QZ__callback:7", and one without user info ends at the colon.
void replyCallback(
    CFNotificationCenterRef, void* observer, const CFNotificationName& name, const void*, const Dictionary* userInfo)
{
    auto* replies = static_cast<std::vector<std::string>*>(observer);
    replies->push_back(name + ":" + (userInfo ? userInfo->at("n").toString().value_or("") : ""));
}

TEST_F(HandOff, DistributedNotificationsAndTheCFRoundTrip)
{
    ASSERT_TRUE(OpenUrl("recorder://start"));
    // Waiting for the URL entry makes sure the recorder is up before "Ping" is posted; a
    // distributed notification is not kept for processes that start later.
    ASSERT_EQ(m_recorder->waitFor("url").size(), 1u);

    std::vector<std::string> replies;
    auto center = CFNotificationCenterGetDistributedCenter();
    // The address of the vector is both the callback's context and the key by which the observer
    // is removed below.
    CFNotificationCenterAddObserver(center, &replies, replyCallback, "Ping__QZ__callback", nullptr,
        CFNotificationSuspensionBehaviorDeliverImmediately);
    Dictionary userInfo { { "n", Value("7") } };
    CFNotificationCenterPostNotification(center, "Ping", nullptr, &userInfo, true);
    // The reply comes from another process, so the clock has to keep running until the callback
    // has stored something.
    EXPECT_TRUE(clock().runUntil([&] { return !replies.empty(); }));
    // The 7 went out with "Ping" and came back under the callback name, so user info survives both
    // directions.
    EXPECT_EQ(replies, (std::vector<std::string> { "Ping__QZ__callback:7" }));
    // The observer must go before the vector leaves scope, or a late reply would write through a
    // dangling pointer.
    CFNotificationCenterRemoveEveryObserver(center, &replies);

    EXPECT_TRUE(NSDistributedNotificationCenter::defaultCenter()->postNotificationName("Ping", std::nullopt, true));
    // Entry 0 is the "Ping" posted through the CF call, entry 1 the one posted just above, which
    // carried no user info and so has no such key.
    auto notifications = m_recorder->waitFor("notification", 2);
    ASSERT_EQ(notifications.size(), 2u);
    EXPECT_EQ(text(notifications[1], "name"), "Ping");
    EXPECT_FALSE(notifications[1].count("userInfo"));
}

TEST_F(HandOff, OpenToolHandsAFileWithAHostileNameToTheApplication)
{
    TemporaryDirectory folder;
    // The name mixes a quote, a command substitution, a separator, backticks, a pipe, a dash and a
    // newline. Unquoted in a shell, it would run "touch pwned".
    auto path = folder.writeFile("a'b $(touch pwned); `x` | -y\nz.txt", "x");
    // Changing into the folder first means that a substitution that did run would leave its file
    // exactly where the check below looks.
    EXPECT_TRUE(ExecuteCMD(
        "cd " + String::shellFilePath(folder.path()) + " && open -a Recorder " + String::shellFilePath(path)));
    auto urls = m_recorder->waitFor("url");
    ASSERT_EQ(urls.size(), 1u);
    // Decoding the URL has to give back the very same path, newline included.
    EXPECT_EQ(NSURL::URLWithString(text(urls[0], "url"))->path(), path);
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));

    EXPECT_TRUE(ExecuteCMD("open -b com.example.recorder"));
    EXPECT_EQ(ExecuteCMD("open -b com.example.none"), std::nullopt);
    EXPECT_TRUE(ExecuteCMD("open -n -b com.example.recorder"));
    // Two launches in total: the first open and the one with -n. The plain -b in between found the
    // application already running.
    EXPECT_EQ(m_recorder->waitFor("launched", 2).size(), 2u) << "-n starts a second instance";
}

} // namespace
