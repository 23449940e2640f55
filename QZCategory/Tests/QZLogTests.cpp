/*
 * Checks how the logger renders values, where its output goes, and how a key chord switches it on.
 * One fixture collects entries through a sink; the other replaces the event monitors with fakes
 * and moves a clock by hand. Both work on the globals QZ_LOG_RELEASE and QZ_LOG_MORE, so SetUp
 * gives them known values and TearDown clears them.
 */
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSEvent.h"
#include "NSProcessInfo.h"
#include "PlatformTestFixture.h"
#include "QZLog.h"
#include "SystemLog.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"
#include "__QZLog.h"

#include <gmock/gmock.h>

namespace {

class QZLogTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        // Without this flag nothing is written at all; the other one would add a line with the
        // source location to each message.
        QZ_LOG_RELEASE = true;
        QZ_LOG_MORE = false;
        // A version below 26 selects the console. Fixing it keeps the tests independent of the
        // machine they run on.
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 15, 5, 0 });
        SystemLog::setSink([this](const SystemLog::Entry& entry) { m_entries.push_back(entry); });
    }
    void TearDown() override
    {
        // The sink captures this fixture and must not outlive it.
        SystemLog::setSink(nullptr);
        NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(std::nullopt);
        QZ_LOG_RELEASE = false;
        QZ_LOG_MORE = false;
        PlatformTestFixture::TearDown();
    }
    // Logs once with a fixed source location and returns the message. Any number of entries other
    // than one comes back as a text such as "<0 entries>", so a missing or doubled entry shows up
    // in the comparison.
    std::string logged(const std::vector<Value>& items, const __QZLogStyle& style = {})
    {
        m_entries.clear();
        QZLog(items, style, "/src/Folder/File.swift", "run()", 7);
        return m_entries.size() == 1 ? m_entries[0].message : "<" + std::to_string(m_entries.size()) + " entries>";
    }
    std::vector<SystemLog::Entry> m_entries;
};

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }

TEST_F(QZLogTest, RendersItemsAndStyleMarks)
{
    struct Case {
        std::string name;
        std::vector<Value> items;
        __QZLogStyle style;
        std::string expected;
    };
    Dictionary nested { { "outer", Dictionary { { "inner", Value(1) } } } };
    // A single item is printed bare, while several each get a mark and their own line. Numbers
    // without a digit or ten emoji, such as 11 and -1, share one fallback. Bytes are tried as JSON
    // first, then as text, and otherwise given as a count: 0xFF cannot occur in UTF-8, so those
    // three become "3 bytes". Nesting adds one tab per level. Line breaks survive in a top-level
    // text alone; inside containers and bytes they are escaped, so a value cannot pass for a line
    // of its own.
    const Case cases[] = {
        { "one item", { "hello" }, {}, "hello" },
        { "two items", { "a", "b" }, {}, "a👈\nb👈" },
        { "no items, success", {}, __QZLogStyle::success(), "✅ " },
        { "number 3", { "x" }, __QZLogStyle::number(3), "3\uFE0F\u20E3 x" },
        { "number 10", { "x" }, __QZLogStyle::number(10), "🔟 x" },
        { "number 11", { "x" }, __QZLogStyle::number(11), "🔢 x" },
        { "number -1", { "x" }, __QZLogStyle::number(-1), "🔢 x" },
        { "empty emoji", { "x" }, __QZLogStyle::emoji(""), "x" },
        { "emoji", { "x" }, __QZLogStyle::emoji("🐞"), "🐞 x" },
        { "failure", { "x" }, __QZLogStyle::failure(), "❌ x" },
        { "warning", { "x" }, __QZLogStyle::warning(), "\u26A0\uFE0F x" },
        { "flag", { "x" }, __QZLogStyle::flag(), "🚩 x" },
        { "dictionary", { Dictionary { { "k", "v" } } }, {}, "{\n\t\"k\": \"v\"\n}" },
        { "empty dictionary", { Dictionary {} }, {}, "{\n}" },
        { "dictionary values", { Dictionary { { "", Value() }, { "b", true }, { "n", 2 } } }, {},
            "{\n\t: nil,\n\t\"b\": true,\n\t\"n\": 2\n}" },
        { "array", { Array { "s", true } }, {}, "[\n\ts,\n\ttrue\n]" },
        { "nested dictionary", { nested }, {}, "{\n\t\"outer\": {\n\t\t\"inner\": 1\n\t}\n}" },
        { "array in array", { Array { Array { 1 } } }, {}, "[\n\t[\n\t\t1\n\t]\n]" },
        { "JSON object bytes", { bytes(R"({"k":"v"})") }, {}, "DATA:【 { \"k\": \"v\" } 】" },
        { "JSON array bytes", { bytes("[1,2]") }, {}, "DATA:【 [ 1, 2 ] 】" },
        { "text bytes", { bytes("plain text") }, {}, "DATA:【 plain text 】" },
        { "other bytes", { Data { 0xFF, 0xFE, 0x00 } }, {}, "3 bytes" },
        { "bytes in a dictionary", { Dictionary { { "d", bytes("hi") } } }, {}, "{\n\t\"d\": DATA:【 hi 】\n}" },
        // Control characters in texts are escaped; a top-level text keeps its line breaks and tabs.
        { "controls in a text", { "a\x1b[2K\rb\n\tc" }, {}, "a\\x1b[2K\\rb\n\tc" },
        { "controls in a dictionary", { Dictionary { { "k\r", "\t\x1b[31m" } } }, {},
            "{\n\t\"k\\r\": \"\\t\\x1b[31m\"\n}" },
        { "controls in an array", { Array { "x\ny", "\x7f" } }, {}, "[\n\tx\\ny,\n\t\\x7f\n]" },
        { "controls in text bytes", { bytes("one\ntwo") }, {}, "DATA:【 one\\ntwo 】" },
    };
    for (auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(logged(testCase.items, testCase.style), testCase.expected);
    }
}

TEST_F(QZLogTest, NothingIsWrittenWhileLoggingIsOff)
{
    QZ_LOG_RELEASE = false;
    EXPECT_EQ(logged({ "a", Dictionary { { "k", "v" } } }), "<0 entries>");
    // The macro must not even evaluate its argument while logging is off, so costly values cost
    // nothing. A plain function could not give this, since its arguments are built before the
    // call.
    bool built = false;
    auto build = [&] {
        built = true;
        return Value("x");
    };
    QZLOG(build());
    EXPECT_FALSE(built);
    EXPECT_TRUE(m_entries.empty());
}

TEST_F(QZLogTest, OutputGoesToTheConsoleBeforeSystem26AndToTheUnifiedLogFrom26)
{
    QZ_LOG_MORE = true;
    // The location line carries just the last part of the path, File.swift, not the folders before
    // it.
    EXPECT_EQ(logged({ "line" }), "line\n[ run() 第7行 ] in File.swift");
    EXPECT_EQ(m_entries[0].kind, SystemLog::Entry::Kind::Console);

    // Exactly 26.0.0, the first version that goes to the unified log.
    NSProcessInfo::processInfo()->setOperatingSystemVersionForTesting(NSOperatingSystemVersion { 26, 0, 0 });
    TemporaryDirectory folder;
    // The bundle identifier becomes the subsystem of the unified log entry.
    TestBundle(folder / "Example.app").setInfo({ { "CFBundleIdentifier", Value("com.example.Clickora") } });
    NSBundle::setMainBundlePathForTesting(folder / "Example.app");
    QZ_LOG_MORE = false;
    EXPECT_EQ(logged({ "line" }), "line");
    EXPECT_EQ(m_entries[0].kind, SystemLog::Entry::Kind::Unified);
    EXPECT_EQ(m_entries[0].subsystem, "com.example.Clickora");
    EXPECT_EQ(m_entries[0].category, "QZLog");

    QZ_LOG_MORE = true;
    m_entries.clear();
    // The expected number is the line right after this one, so nothing may be put between this
    // statement and the macro.
    int line = __LINE__ + 1;
    QZLOG("from the macro");
    ASSERT_EQ(m_entries.size(), 1u);
    EXPECT_EQ(m_entries[0].message, "from the macro\n[ TestBody 第" + std::to_string(line) + "行 ] in QZLogTests.cpp");
    // This fixture's TearDown does not restore the main bundle, and the folder it points to
    // disappears when the test ends.
    NSBundle::setMainBundlePathForTesting(std::nullopt);
}

// Fake event monitors standing in for the AppKit ones.
struct FakeMonitors {
    // The token's address identifies a monitor, so removal compares pointers and not the numbers
    // they point to.
    std::vector<std::pair<std::shared_ptr<int>, __QZLog::KeyHandler>> installed;
    int removed { 0 };

    void press(std::uint16_t keyCode, std::uint64_t flags)
    {
        // Works on a copy, so a handler that adds or removes monitors does not disturb the loop.
        auto handlers = installed;
        for (auto& entry : handlers)
            entry.second(keyCode, flags);
    }
    // Builds the add-local, add-global and remove functions. They capture this object, so the
    // backend has to be cleared before the fake goes away. A null second function stands for a
    // platform that installs no global monitor.
    __QZLog::MonitorBackend backend(bool withGlobal)
    {
        std::function<__QZLog::MonitorToken(std::uint64_t, __QZLog::KeyHandler)> add
            = [this](std::uint64_t mask, __QZLog::KeyHandler handler) -> __QZLog::MonitorToken {
            EXPECT_EQ(mask, 5120u);
            auto token = std::make_shared<int>(0);
            installed.emplace_back(token, std::move(handler));
            return token;
        };
        return { add, withGlobal ? add : nullptr, [this](const __QZLog::MonitorToken& token) {
                    // Counts every removal request, even for an unknown token, so a repeated
                    // removal would be noticed.
                    ++removed;
                    std::erase_if(installed, [&](auto& entry) { return entry.first == token; });
                } };
    }
};

class QZLogKeyChordTest : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        QZ_LOG_RELEASE = false;
        QZ_LOG_MORE = false;
        // Drops the shared logger, so that each test starts with one that has installed no
        // monitors.
        __QZLog::setShared(nullptr);
    }
    void TearDown() override
    {
        // Done while m_monitors still exists, because the backend points into it.
        __QZLog::setMonitorBackend({});
        __QZLog::setShared(nullptr);
        QZ_LOG_RELEASE = false;
        QZ_LOG_MORE = false;
        PlatformTestFixture::TearDown();
    }
    // Four modifier bits: 0x20000 + 0x40000 + 0x80000 + 0x100000. The tests take out 0x20000 for
    // Shift and 0x100000 for Command to get an incomplete chord.
    static constexpr std::uint64_t kChord = 0x1E0000;
    FakeMonitors m_monitors;
};

// Key 35 toggles QZ_LOG_RELEASE and key 46 toggles QZ_LOG_MORE. All four modifiers are required,
// while Caps Lock on top of them is ignored.
TEST_F(QZLogKeyChordTest, ToggleRule)
{
    struct Case {
        std::uint16_t keyCode;
        std::uint64_t flags;
        bool release;
        bool more;
    };
    const Case cases[] = {
        { 35, kChord, true, false },
        { 35, kChord | 0x10000 /* Caps Lock */, true, false },
        { 46, kChord, false, true },
        { 35, kChord & ~0x20000ull /* no Shift */, false, false },
        { 12, kChord, false, false },
    };
    for (auto& testCase : cases) {
        SCOPED_TRACE(testCase.keyCode);
        // The handler flips the flags, so each case has to start from off.
        QZ_LOG_RELEASE = false;
        QZ_LOG_MORE = false;
        __QZLog::handleKeyEvent(testCase.keyCode, testCase.flags);
        EXPECT_EQ(QZ_LOG_RELEASE, testCase.release);
        EXPECT_EQ(QZ_LOG_MORE, testCase.more);
    }
}

// Follows the clock: monitors go in at 0, a second call at 5 schedules a removal for 15, and the
// first removal at 10 already takes both away. Adding again at 15 opens a new window that ends at
// 25.
TEST_F(QZLogKeyChordTest, ChordWorksForTenSecondsAfterTheFirstAddKeyMonitor)
{
    __QZLog::setMonitorBackend(m_monitors.backend(true));
    __QZLog::shared()->addKeyMonitor();
    ASSERT_EQ(m_monitors.installed.size(), 2u);
    m_monitors.press(35, kChord); // both monitors see it: on, then off again
    EXPECT_FALSE(QZ_LOG_RELEASE);

    clock().advance(5);
    __QZLog::shared()->addKeyMonitor(); // installs nothing new, schedules one more removal
    EXPECT_EQ(m_monitors.installed.size(), 2u);
    clock().advance(5);
    EXPECT_TRUE(m_monitors.installed.empty());
    EXPECT_EQ(m_monitors.removed, 2);
    m_monitors.press(35, kChord);
    EXPECT_FALSE(QZ_LOG_RELEASE);
    clock().advance(5); // the second removal finds nothing
    EXPECT_EQ(m_monitors.removed, 2);

    __QZLog::shared()->addKeyMonitor(); // a new window
    EXPECT_EQ(m_monitors.installed.size(), 2u);
    clock().advance(10);
    // Two monitors were removed in the first window and two in the second.
    EXPECT_EQ(m_monitors.removed, 4);
}

// With a single monitor each press arrives once, so the first turns logging on and the second
// turns it off.
TEST_F(QZLogKeyChordTest, AMonitorThePlatformDoesNotInstallLeavesTheOtherWorking)
{
    __QZLog::setMonitorBackend(m_monitors.backend(false));
    __QZLog::shared()->addKeyMonitor();
    ASSERT_EQ(m_monitors.installed.size(), 1u);
    m_monitors.press(35, kChord);
    EXPECT_TRUE(QZ_LOG_RELEASE);
    m_monitors.press(35, kChord);
    EXPECT_FALSE(QZ_LOG_RELEASE);
    clock().advance(10);
    // No removal is requested for the monitor that was never installed.
    EXPECT_EQ(m_monitors.removed, 1);
}

TEST_F(QZLogKeyChordTest, ChordArrivesThroughThePlatformsEventMonitors)
{
    // Clears the application and event state first, so that monitors left by other tests cannot
    // toggle the flags a second time.
    NSApplication::resetSharedApplicationForTesting();
    NSEvent::resetForTesting();
    // Uses the backend built on the platform's own event monitors in place of the fakes.
    __QZLog::setMonitorBackend(__QZLog::eventMonitorBackend());
    __QZLog::shared()->addKeyMonitor();
    auto press = [](std::uint16_t keyCode, std::uint64_t flags) {
        return NSEvent::event({ .type = NSEventType::keyDown, .modifierFlags = flags, .keyCode = keyCode });
    };
    NSApp()->sendEvent(press(35, kChord)); // this application's key press: the local monitor
    EXPECT_TRUE(QZ_LOG_RELEASE);
    NSEvent::deliverGlobalEvent(press(46, kChord)); // another application's: the global monitor
    EXPECT_TRUE(QZ_LOG_MORE);
    NSApp()->sendEvent(press(35, kChord & ~0x100000ull)); // without Command
    EXPECT_TRUE(QZ_LOG_RELEASE);
    clock().advance(10);
    // The flag is on at this point, so a monitor still in place would switch it off. Staying true
    // is what proves the removal.
    NSApp()->sendEvent(press(35, kChord));
    EXPECT_TRUE(QZ_LOG_RELEASE); // monitors are gone
    NSApplication::resetSharedApplicationForTesting();
}

} // namespace
