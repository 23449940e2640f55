// The application's log: switched on by the key chord after launch, with secrets masked, names unable to
// forge lines, and the file kept below its size limit.
#include "EndToEndTest.h"
#include "SystemLog.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST_F(EndToEndTest, TheKeyChordSwitchesTheLogOnAndTheLogStaysSafe)
{
    // A log left full by an earlier run: the next line rotates it.
    std::ofstream(applicationLogPath()) << std::string(SystemLog::kLogFileLimit, '#') << "\n";
    setAccessibility(true); // the application's global monitor sees the keys sent to the Finder
    auto recent = [&] { // what the application wrote after the earlier run's lines, rotated or not
        auto log = contentsOf(applicationLogPath() + ".1") + applicationLog();
        return log.substr(log.find_last_of('#') == std::string::npos ? 0 : log.find_last_of('#') + 1);
    };
    auto plain = makeFile("plain.txt");
    ASSERT_TRUE(click("items", { "plain.txt" }, { "Copy Path" }).ok());
    ASSERT_TRUE(waitUntil([&] { return pasteboardString() == plain; })) << recent(); // launched and handling

    // Shift-Control-Option-Command-P, within the ten seconds after launching.
    auto chord = request("postEvent",
        { { "event",
            Value(Dictionary { { "type", Value(std::int64_t(10)) }, { "keyCode", Value(std::int64_t(35)) },
                { "flags", Value(std::int64_t(0x1E0000)) } }) } });
    ASSERT_TRUE(chord.ok()) << chord.error;

    // A hand-off URL with a secret in it (no such tool: it is only logged), then a name with a line feed.
    ASSERT_TRUE(openURL("Clickora://finderSync?type=5&index=999&password=hunter2"));
    auto forging = makeFile("x.txt\n2026-01-01 00:00:00.000 Clickora[1] forged");
    ASSERT_TRUE(copyPathThroughHandOff(forging)) << recent();

    auto log = recent();
    EXPECT_NE(log.find("password=***"), std::string::npos) << log; // logging is on, the URL masked
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << log;
    // The name is logged, but its line feed begins no entry of its own.
    EXPECT_NE(log.find("x.txt\n\t2026-01-01 00:00:00.000 Clickora[1] forged"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n2026-01-01 00:00:00.000 Clickora[1] forged"), std::string::npos) << log;
    EXPECT_LT(fs::file_size(applicationLogPath()), std::uintmax_t(SystemLog::kLogFileLimit));
    EXPECT_GE(fs::file_size(applicationLogPath() + ".1"), std::uintmax_t(SystemLog::kLogFileLimit));
}
