// The application's own menu for folders the plug-in does not serve: a trigger in a Finder window is swallowed
// by the application's event tap, the Finder copies what is selected, and the menu pops up for it while the
// user's pasteboard and alert volume come back as they were.
#include "EndToEndTest.h"

#include "NSPasteboard.h"
#include "NSUserDefaults.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

// The text of the last menu the application printed.
std::string lastMenu(const std::string& log)
{
    auto at = log.rfind("== Menu");
    return at == std::string::npos ? std::string() : log.substr(at);
}

} // namespace

TEST_F(EndToEndTest, ICloudFolderMenuPopsUpFromEachTrigger)
{
    makeFile("report.txt", "figures");
    fs::create_directories(home() + "/Library");
    auto defaults = NSUserDefaults::initWithSuiteName(CLICKORA_BUNDLE_IDENTIFIER);
    defaults->setObject(
        Value(Dictionary { { "shouldEnableiCloudMenu", Value(true) },
            { "shouldEnableiCloudMenuMethodFirst", Value(true) }, { "shouldEnableiCloudMenuMethodSecond", Value(true) },
            { "shouldEnableiCloudMenuMethodThird", Value(true) },
            { "iCloudMenuModifer", Value(std::int64_t(0x20000)) } }),
        "config");
    defaults->synchronize();
    setAccessibility(true);
    // The Library folder's access is asked once; each menu is closed without a choice.
    answer({ home() + "/Library", "", "", "", "" });
    auto pasteboard = NSPasteboard::generalPasteboard();
    pasteboard->clearContents();
    pasteboard->setString("what the user copied");
    ASSERT_TRUE(openURL("Clickora://"));
    ASSERT_TRUE(waitForApplication()) << applicationLog();
    ASSERT_TRUE(finder().open(documents()).ok());
    ASSERT_TRUE(finder().select({ "report.txt" }).ok());
    auto volume = finder().command("alert-volume").value.toDouble();

    struct Trigger {
        const char* name;
        std::string command;
    };
    const Trigger triggers[] { { "right click with Shift", "right-click shift" }, { "middle button", "middle-click" },
        { "three-finger tap", "tap3 0.1" } };
    std::size_t menus = 0;
    // The Finder handles what reaches it while it waits.
    auto menuShown = [&](std::size_t total) {
        return waitUntil([&] {
            finder().waitIdle();
            return count(applicationLog(), "== Menu") == total;
        });
    };
    for (auto& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        // Past the half-second throttle of the previous trigger.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ASSERT_TRUE(finder().command(trigger.command).ok());
        auto copied = finder().keys(1);
        ASSERT_TRUE(copied.ok()) << copied.error << applicationLog();
        ASSERT_TRUE(menuShown(menus + 1)) << copied.value.description() << applicationLog();
        ++menus;
        auto menu = lastMenu(applicationLog());
        EXPECT_NE(menu.find("File Information"), std::string::npos) << menu; // the items menu of report.txt
        EXPECT_TRUE(
            waitUntil([&] { return pasteboard->stringForType(NSPasteboardTypeString) == "what the user copied"; }));
        EXPECT_EQ(finder().command("alert-volume").value.toDouble(), volume);
    }
    // The swallowed clicks never reached the Finder; the tap lets other clicks through.
    auto clicks = finder().command("clicks");
    EXPECT_EQ(clicks.value.find("clicks")->description(), "[]");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    ASSERT_TRUE(finder().command("right-click").ok());
    EXPECT_TRUE(waitUntil([&] {
        auto reached = finder().command("clicks");
        return reached.value.find("clicks") && reached.value.find("clicks")->description() != "[]";
    }));

    // Empty space: the Finder beeps, silenced, and the menu is the folder's background menu.
    ASSERT_TRUE(finder().select({}).ok());
    ASSERT_TRUE(finder().command("right-click shift").ok());
    auto copied = finder().keys(2);
    ASSERT_TRUE(copied.ok()) << copied.error << applicationLog();
    EXPECT_NE(copied.value.description().find("beep at volume 0.001"), std::string::npos) << copied.value.description();
    ASSERT_TRUE(menuShown(menus + 1)) << applicationLog();
    auto menu = lastMenu(applicationLog());
    EXPECT_EQ(menu.find("File Information"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Common Folders"), std::string::npos) << menu;
    EXPECT_TRUE(waitUntil([&] { return pasteboard->stringForType(NSPasteboardTypeString) == "what the user copied"; }));
    EXPECT_EQ(finder().command("alert-volume").value.toDouble(), volume);
}
