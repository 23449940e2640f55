/*
 * Switches the Finder plug-in off and on with the same command lines a user would type, and checks
 * each switch by what the Finder's menu then holds. Commands run through bash, and their exit
 * status and output are kept for the checks. The menu follows an election with a delay, so the
 * test polls it after each switch instead of reading it once.
 */
#include "EndToEndTest.h"
#include "NSTask.h"

#include <gmock/gmock.h>
#include <string>

namespace {

using ::testing::IsEmpty;
using ::testing::Not;

const std::string kExtension = std::string(CLICKORA_BUNDLE_IDENTIFIER) + ".Extension";

class SettingsRoadTest : public EndToEndTest {
protected:
    // Runs a command line as Terminal would, with the platform's tools first on PATH.
    NSTaskRunResult shell(const std::string& command)
    {
        return NSTask::runAndCollect({ .launchPath = "/bin/bash", .arguments = { "-c", command } });
    }
    static std::string text(const Data& bytes) { return std::string(bytes.begin(), bytes.end()); }
    // A failed request, a missing menu and an item list that is no array all count as empty, so
    // only a menu with at least one item ends the wait for the plug-in's return.
    bool menuIsEmpty()
    {
        auto result = finder().menu("items");
        auto* menu = result.ok() ? result.value.find("menu") : nullptr;
        auto* items = menu ? menu->find("items") : nullptr;
        return !items || !items->array() || items->array()->empty();
    }
};

TEST_F(SettingsRoadTest, PluginkitSwitchesThePlugInOffAndThePromptsCommandBackOn)
{
    auto file = makeFile("notes.txt");
    ASSERT_THAT(menuTitles("items", { file }), Not(IsEmpty()));

    auto off = shell("pluginkit -e ignore -i '" + kExtension + "'");
    ASSERT_TRUE(off.launched);
    EXPECT_EQ(off.terminationStatus, 0) << text(off.standardError);
    EXPECT_TRUE(waitUntil([&] { return menuIsEmpty(); })) << "the Finder drops a plug-in switched off";
    auto match = shell("pluginkit -m -i '" + kExtension + "'");
    EXPECT_EQ(text(match.standardOutput), "-    " + kExtension + "\n");

    // The command the extension prompt puts on the pasteboard, pasted into Terminal.
    auto on = shell("pluginkit -e \"use\" -i " + kExtension + ";killall Finder");
    ASSERT_TRUE(on.launched);
    EXPECT_TRUE(waitUntil([&] { return !menuIsEmpty(); })) << "and loads it again when it is elected";
    EXPECT_THAT(menuTitles("items", { file }), Not(IsEmpty()));

    // An unknown election word must be refused with status 64.
    auto wrong = shell("pluginkit -e maybe -i '" + kExtension + "'");
    EXPECT_EQ(wrong.terminationStatus, 64);
}

} // namespace
