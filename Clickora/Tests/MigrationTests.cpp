/*
 * Runs preferences in the older format through the migration and checks the settings that come
 * out. The fixture encodes a dictionary as an XML property list under the main bundle's
 * identifier, then drops the shared defaults so that the next read meets the new file.
 * migrateLegacyPreferences turns that into a dictionary, and a Config built from it supplies its
 * own defaults for whatever is absent. The last test skips the disk and calls the converters for
 * single entries directly.
 */
#include "Config.h"
#include "FinderToolModel.h"
#include "LegacyPreferences.h"
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSUserDefaults.h"
#include "OpenInAppToolModel.h"
#include "PlatformPaths.h"
#include "PropertyList.h"

#include <gtest/gtest.h>

namespace {

// Writes the application's standard-defaults file in the older format, as the older version left it on disk.
class MigrationTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves this helper but not the test that called it, so the test would go on
    // with whatever was on disk before.
    void writeOlderDefaults(const Dictionary& keys)
    {
        // The identifier names the file, so a missing one would produce a file called just
        // ".plist"; the check below stops that.
        auto identifier = NSBundle::mainBundle()->bundleIdentifier().value_or("");
        ASSERT_FALSE(identifier.empty());
        auto folder = PlatformPaths::preferencesDirectory();
        ASSERT_TRUE(PlatformPaths::createDirectories(folder));
        auto bytes = PropertyList::encode(keys, PropertyList::Format::XML);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(folder + "/" + identifier + ".plist", *bytes));
        // This must come after the write: a defaults object created earlier could otherwise go on
        // answering with the values it had loaded.
        NSUserDefaults::resetStandardUserDefaults();
    }
    // Overwrites the file with an empty dictionary, so the keys of one test don't reach the next
    // one in the same home folder.
    void TearDown() override { writeOlderDefaults({}); }
};

} // namespace

TEST_F(MigrationTest, AnOlderDefaultsFileBecomesTheCurrentRecord)
{
    writeOlderDefaults({
        { "hiddenIconInStatusBar", false },
        { "enableClickoraContextMenu", true },
        { "modifierWhenRightMouseDown", 2 },
        { "arrOfCreateNewFile",
            Array {
                Dictionary { { "enable", "1" }, { "extension", "" }, { "displayName", "Custom" } },
                Dictionary { { "enable", true }, { "extension", "et" }, { "displayName", "My sheet" } },
                Dictionary {
                    { "enable", "1" }, { "extension", "md" }, { "displayName", "Notes" }, { "enableMainMenu", true } },
            } },
        { "soundTipsOfNewFile", false },
        { "arrOfCopyFilesTo", Array { Dictionary { { "displayName", "Work" }, { "realPath", "~/Work" } } } },
        { "arrOfCommonPath", Array { Dictionary { { "realPath", 12 } } } },
        { "enableCommonPath", false },
        { "arrOfCustomIcon", Array { Dictionary { { "displayName", "Star" }, { "icon", Data { 1, 2 } } } } },
        { "arrOfOthers",
            Array {
                Dictionary { { "enable", true }, { "Action", "Cut" }, { "enableHideWhenCutting", 1 } },
                Dictionary { { "enable", true }, { "Action", "Delete directly" } },
                Dictionary { { "enable", true }, { "Action", "Open in Terminal" }, { "displayName", "Term" } },
                Dictionary { { "enable", false }, { "Action", "Open in iTerm2" } },
                Dictionary { { "enable", true }, { "Action", "Open in Nova" }, { "displayName", "Nova" } },
                Dictionary { { "enable", true }, { "Action", "Convert to png format image" } },
                Dictionary { { "enable", true }, { "Action", "Screenshots by Snapbay" } },
                Dictionary { { "enable", true } },
            } },
    });

    auto json = migrateLegacyPreferences();
    // A setting without an older counterpart is left out instead of being written with a guess.
    // Config then falls back to its default, which is why shouldEnableiCloudMenuMethodFirst has no
    // key here and still reads as true below.
    EXPECT_EQ(json.count("languageType"), 0u);
    EXPECT_EQ(json.count("shouldEnableiCloudMenuMethodFirst"), 0u);
    Config config(json);
    // The older key is carried over as it was stored.
    EXPECT_FALSE(config.shouldShowStatusBarIcon());
    EXPECT_TRUE(config.shouldEnableiCloudMenu());
    EXPECT_TRUE(config.shouldEnableiCloudMenuMethodFirst());
    EXPECT_TRUE(config.shouldEnableiCloudMenuMethodSecond());
    EXPECT_TRUE(config.shouldEnableiCloudMenuMethodThird());
    // The older modifier 2 is translated to 0x80000 and not copied as a number.
    EXPECT_EQ(config.iCloudMenuModifer(), 0x80000u);
    EXPECT_FALSE(config.shouldPlayNewFileSound());
    EXPECT_TRUE(config.shouldShowMenuIconOfNewFile());
    EXPECT_FALSE(config.shouldEnableCommonDir());

    auto& files = config.newFileList();
    // The entry without a suffix and the one for "et" lose their own display names to built-in
    // ones: "Custom" and "My sheet" are gone. The "md" entry keeps "Notes" and takes its suffix as
    // its icon.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->name(), "Create New File via Window");
    EXPECT_TRUE(files[0]->enable());
    EXPECT_EQ(files[1]->name(), "WPS Spreadsheet");
    EXPECT_FALSE(files[1]->enable()); // a Boolean is not the older "1"
    EXPECT_EQ(files[2]->name(), "Notes");
    EXPECT_EQ(files[2]->icon(), "md");
    EXPECT_EQ(files[2]->suffix(), "md");
    EXPECT_TRUE(files[2]->mainMenu());

    ASSERT_EQ(config.sendFileToDirList().size(), 1u);
    EXPECT_EQ(config.sendFileToDirList()[0]->name(), "Work");
    EXPECT_EQ(config.sendFileToDirList()[0]->path(), "~/Work");
    ASSERT_EQ(config.commonDirList().size(), 1u);
    // The path was stored as the number 12. A value of the wrong type gives an empty path, while
    // the entry itself stays in the list.
    EXPECT_EQ(config.commonDirList()[0]->path(), "");
    ASSERT_EQ(config.fileIconList().size(), 1u);
    EXPECT_EQ(config.fileIconList()[0]->icon(), (Data { 1, 2 }));
    // The older entry has no "enable" key, which reads as disabled.
    EXPECT_FALSE(config.fileIconList()[0]->enable());

    auto& tools = config.toolboxList();
    // Eight entries go in. The one without an action is lost and two tools are added, so 8 - 1 + 2
    // = 9. The added tools come before the screenshot tool, which moves from index 6 to index 8.
    ASSERT_EQ(tools.size(), 9u); // seven migrated tools, the dissolve and wallpaper tools; the last entry is dropped
    auto* cut = dynamic_cast<FinderToolModel*>(tools[0].get());
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->finderToolType(), FinderToolType::cut);
    // The value 1 of "enableHideWhenCutting" becomes the selected option. The delete entry has no
    // such key and gets option 0.
    EXPECT_EQ(cut->selectOptionIndex(), 1);
    EXPECT_EQ(cut->name(), "Cut");
    EXPECT_EQ(dynamic_cast<FinderToolModel*>(tools[1].get())->selectOptionIndex(), 0);
    // The name comes from the current tool and not from the older action text "Delete directly".
    EXPECT_EQ(dynamic_cast<FinderToolModel*>(tools[1].get())->name(), "Permanent Delete");
    auto* terminal = dynamic_cast<OpenInAppToolModel*>(tools[2].get());
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->appName(), "Terminal");
    EXPECT_EQ(terminal->selectOptionIndex(), 1);
    EXPECT_EQ(terminal->name(), "Term");
    EXPECT_EQ(dynamic_cast<OpenInAppToolModel*>(tools[3].get())->selectOptionIndex(), 0);
    // Nova gets the whole action text as its icon, an empty bundle id and no selected option,
    // where Terminal and iTerm2 receive options 1 and 0.
    auto* nova = dynamic_cast<OpenInAppToolModel*>(tools[4].get());
    EXPECT_EQ(nova->appName(), "Nova");
    EXPECT_EQ(nova->icon(), "Open in Nova");
    EXPECT_EQ(nova->bundleId(), "");
    EXPECT_EQ(nova->selectOptionIndex(), std::nullopt);
    EXPECT_EQ(dynamic_cast<FinderToolModel*>(tools[6].get())->finderToolType(), FinderToolType::dissolveFolder);
    EXPECT_EQ(tools[8]->name(), "Snapbay Screenshot");
    EXPECT_EQ(tools[8]->icon(), "Snapbay_logo");
}

TEST_F(MigrationTest, OnlyAnEmptyTemplateListGivesDefaultsElsewhere)
{
    // An empty list and a missing list are different cases. The empty template list is kept as the
    // user's choice, while the four lists that were not stored get their default entries.
    writeOlderDefaults({ { "arrOfCreateNewFile", Array {} }, { "modifierWhenRightMouseDown", 7 } });
    auto json = migrateLegacyPreferences();
    // The modifier 7 has no translation, so no key is written and Config answers with its default
    // 0x20000.
    EXPECT_EQ(json.count("iCloudMenuModifer"), 0u);
    Config config(json);
    EXPECT_TRUE(config.newFileList().empty());
    EXPECT_EQ(config.sendFileToDirList().size(), 5u);
    EXPECT_EQ(config.commonDirList().size(), 3u);
    EXPECT_EQ(config.fileIconList().size(), 20u);
    EXPECT_EQ(config.toolboxList().size(), 59u);
    EXPECT_TRUE(config.shouldShowStatusBarIcon());
    // Both values are true in the test above, where "enableClickoraContextMenu" is stored as true;
    // without that key they are false.
    EXPECT_FALSE(config.shouldEnableiCloudMenu());
    EXPECT_FALSE(config.shouldEnableiCloudMenuMethodThird());
    EXPECT_EQ(config.iCloudMenuModifer(), 0x20000u);
}

TEST(MigrationItems, ToolEntriesWithoutActionAndOtherKinds)
{
    // Without an action there is nothing to translate, so the dictionary comes back as it was.
    // Dropping such an entry is left to the migration of the whole list.
    EXPECT_EQ(migrateLegacyToolItem({ { "enable", true } }), (Dictionary { { "enable", true } }));
    auto packwell = migrateLegacyToolItem({ { "Action", "Compressed to zip By Packwell" } });
    EXPECT_EQ(packwell.at("type"), Value(4u));
    EXPECT_EQ(packwell.at("icon"), Value("Packwell_logo"));
    EXPECT_EQ(packwell.at("name"), Value("Compress to ZIP"));
    // A missing "enable" is written out as false, so the migrated entry states its condition
    // explicitly.
    EXPECT_EQ(packwell.at("enable"), Value(false));
    // This tool has a fixed name that wins over the stored display name, and the older action text
    // lives on as its icon.
    auto service = migrateLegacyToolItem({ { "Action", "Change to QR Code" }, { "displayName", "ignored" } });
    EXPECT_EQ(service.at("name"), Value("Generate QR Code"));
    EXPECT_EQ(service.at("icon"), Value("Change to QR Code"));
    // For this action the converter writes neither a name nor an icon, so a caller must not expect
    // these keys in each result.
    auto paste = migrateLegacyToolItem({ { "Action", "Paste" } });
    EXPECT_EQ(paste.count("name"), 0u);
    EXPECT_EQ(paste.count("icon"), 0u);
    // Even an empty entry gets a "name" key; at() would throw if it were absent.
    EXPECT_EQ(migrateLegacyNewFileItem({}).at("name"), Value(""));
}
