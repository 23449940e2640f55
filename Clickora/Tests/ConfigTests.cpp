/*
 * Checks how the settings record is read from a dictionary, written back and observed. Most tests
 * build a Config from a full, partial or damaged dictionary, read it through its getters and then
 * feed its toJson() to a second Config, which must come out equal. The others cover the step that
 * adds missing tools to a stored toolbox, and the handler that hears about assignments. Default
 * list sizes, such as 16 new-file entries or 5 send-to folders, serve throughout as the sign that
 * a fallback was taken.
 */
#include "Config.h"
#include "FinderToolModel.h"
#include "ModelTestEnvironment.h"
#include "PackwellToolModel.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

// g++ 12 reports the variants of the large table below as maybe uninitialised (a known false positive).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// A tool of another class gives "-" rather than being skipped, so positions in the result match
// positions in the toolbox.
std::vector<std::string> finderKinds(const ToolModelList& list)
{
    std::vector<std::string> kinds;
    for (auto& tool : list) {
        auto* finder = dynamic_cast<FinderToolModel*>(tool.get());
        kinds.push_back(finder ? rawValue(finder->finderToolType()) : "-");
    }
    return kinds;
}

// The tool is stored disabled. After a repair, an enabled tool can therefore only be one that the
// repair added.
Dictionary finderTool(FinderToolType type) { return FinderToolModel(type, false).toJson(); }

} // namespace

TEST(Config, DefaultRecord)
{
    auto config = makeObject<Config>();
    auto json = config->toJson();
    EXPECT_EQ(json.size(), 26u);
    EXPECT_TRUE(config->shouldShowStatusBarIcon());
    EXPECT_EQ(config->languageType(), LanguageType::followSystem);
    EXPECT_FALSE(config->shouldEnableiCloudMenu());
    EXPECT_FALSE(config->shouldEnableiCloudMenuMethodFirst());
    EXPECT_EQ(config->iCloudMenuModifer(), 0x20000u);
    EXPECT_TRUE(config->shouldPlayNewFileSound());
    EXPECT_FALSE(config->shouldAutoOpenNewFile());
    EXPECT_FALSE(config->shouldMergeFinderMenuItems());
    EXPECT_EQ(config->newFileList().size(), 16u);
    EXPECT_EQ(config->sendFileToDirList().size(), 5u);
    EXPECT_EQ(config->commonDirList().size(), 3u);
    EXPECT_EQ(config->fileIconList().size(), 20u);
    EXPECT_EQ(config->toolboxList().size(), 59u);

    // The empty dictionary is the default record, with no toolbox repair.
    EXPECT_EQ(Config(Dictionary {}).toJson(), json);
    // The default record survives its own dictionary form (its toolbox holds the repaired tools already).
    EXPECT_EQ(Config(json).toJson(), json);
}

// Damaged stored settings: each case changes the default dictionary and says what the record must read.
TEST(Config, DamagedDictionariesTakeTheFallbacks)
{
    // json holds just the keys under test; the keys it leaves out read as their defaults. The name
    // goes into the trace, so a failure tells which row it belongs to.
    struct Case {
        const char* name;
        Dictionary json;
        std::function<void(const Config&)> check;
    };
    Array manyPaths;
    // The number stored as a name must cost only that field: the entry stays, with its path and an
    // empty name. Compare the lists below, where an element that is no dictionary costs the whole
    // list.
    for (int i = 0; i < 5000; ++i) {
        Dictionary entry;
        entry["path"] = "/tmp/" + std::to_string(i);
        entry["name"] = i; // mistyped: names are strings
        manyPaths.push_back(std::move(entry));
    }
    // The inner array is no dictionary, so newFileList falls back to its 16 defaults. The null
    // flag reads like a missing one, which here means true.
    Dictionary withNull { { "newFileList", Array { Array {} } } };
    withNull["shouldEnableCommonDir"] = Value();
    // In the language rows, 259 is 256 + 3: cut down to a byte it would read as 3. Expecting
    // followSystem shows that the range is checked on the full number, before any narrowing.
    const std::vector<Case> cases = {
        { "only the iCloud menu on: all triggers on", { { "shouldEnableiCloudMenu", true } },
            [](const Config& c) {
                // A trigger that is not stored takes the value of the menu switch. With the switch
                // on all three read true, whereas in the default record the switch is off and the
                // first trigger reads false.
                EXPECT_TRUE(c.shouldEnableiCloudMenuMethodFirst());
                EXPECT_TRUE(c.shouldEnableiCloudMenuMethodSecond());
                EXPECT_TRUE(c.shouldEnableiCloudMenuMethodThird());
            } },
        { "one trigger stored off",
            { { "shouldEnableiCloudMenu", true }, { "shouldEnableiCloudMenuMethodSecond", false } },
            [](const Config& c) {
                EXPECT_TRUE(c.shouldEnableiCloudMenuMethodFirst());
                EXPECT_FALSE(c.shouldEnableiCloudMenuMethodSecond());
                EXPECT_TRUE(c.shouldEnableiCloudMenuMethodThird());
            } },
        { "trigger of the wrong type follows the menu",
            { { "shouldEnableiCloudMenu", true }, { "shouldEnableiCloudMenuMethodThird", "no" } },
            [](const Config& c) { EXPECT_TRUE(c.shouldEnableiCloudMenuMethodThird()); } },
        { "language naming none", { { "languageType", 42 } },
            [](const Config& c) { EXPECT_EQ(c.languageType(), LanguageType::followSystem); } },
        { "language as a string", { { "languageType", "3" } },
            [](const Config& c) { EXPECT_EQ(c.languageType(), LanguageType::followSystem); } },
        { "language beyond a byte", { { "languageType", 259 } },
            [](const Config& c) { EXPECT_EQ(c.languageType(), LanguageType::followSystem); } },
        { "language stored", { { "languageType", 9 } },
            [](const Config& c) { EXPECT_EQ(c.languageType(), LanguageType::de); } },
        { "modifier stored", { { "iCloudMenuModifer", 0x100000 } },
            [](const Config& c) { EXPECT_EQ(c.iCloudMenuModifer(), 0x100000u); } },
        { "negative modifier", { { "iCloudMenuModifer", -1 } },
            [](const Config& c) { EXPECT_EQ(c.iCloudMenuModifer(), 0x20000u); } },
        { "flags as strings", { { "shouldShowStatusBarIcon", "false" }, { "shouldAutoOpenNewFile", "true" } },
            [](const Config& c) {
                // Each string says the opposite of the flag's default, so a reader that converted
                // strings to booleans would fail on both lines.
                EXPECT_TRUE(c.shouldShowStatusBarIcon());
                EXPECT_FALSE(c.shouldAutoOpenNewFile());
            } },
        { "send-to list of strings", { { "sendFileToDirList", Array { "~/Desktop" } } },
            [](const Config& c) {
                // A single string makes the stored list unusable, and all five default folders
                // return rather than an empty list.
                ASSERT_EQ(c.sendFileToDirList().size(), 5u);
                EXPECT_EQ(c.sendFileToDirList()[0]->path(), "~/Downloads");
            } },
        { "list with one stray element", { { "commonDirList", Array { Dictionary { { "path", "/a" } }, 7 } } },
            [](const Config& c) { EXPECT_EQ(c.commonDirList().size(), 3u); } },
        { "list as a dictionary", { { "fileIconList", Dictionary { { "name", "x" } } } },
            [](const Config& c) { EXPECT_EQ(c.fileIconList().size(), 20u); } },
        { "empty lists stay empty",
            { { "newFileList", Array {} }, { "toolboxList", Array {} }, { "fileIconList", Array {} } },
            [](const Config& c) {
                // An empty list is a valid choice and is kept; only a list that cannot be read
                // brings the defaults back.
                EXPECT_TRUE(c.newFileList().empty());
                EXPECT_TRUE(c.toolboxList().empty());
                EXPECT_TRUE(c.fileIconList().empty());
            } },
        { "thousands of entries with mistyped fields", { { "commonDirList", manyPaths } },
            [](const Config& c) {
                ASSERT_EQ(c.commonDirList().size(), 5000u);
                EXPECT_EQ(c.commonDirList()[4999]->path(), "/tmp/4999");
                EXPECT_EQ(c.commonDirList()[4999]->name(), "");
            } },
        { "toolbox entries of no kind are dropped",
            { { "toolboxList",
                Array { Dictionary { { "type", 7 } }, Dictionary { { "type", "0" } },
                    Dictionary { { "type", 4 }, { "toolType", "unknown" } } } } },
            [](const Config& c) {
                // Of three entries one survives. Type 7 names no kind and "0" is a string, so both
                // are dropped; type 4 is a kind, and its unknown toolType falls back to
                // compress7Z.
                ASSERT_EQ(c.toolboxList().size(), 1u);
                auto* packwell = dynamic_cast<PackwellToolModel*>(c.toolboxList()[0].get());
                ASSERT_NE(packwell, nullptr);
                EXPECT_EQ(packwell->toolType(), PackwellToolType::compress7Z);
            } },
        { "null and nested values", withNull,
            [](const Config& c) {
                EXPECT_TRUE(c.shouldEnableCommonDir());
                EXPECT_EQ(c.newFileList().size(), 16u);
            } },
    };
    for (auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto config = makeObject<Config>(testCase.json);
        testCase.check(*config);
        // Whatever was read, its dictionary form reads back as the same record.
        auto json = config->toJson();
        EXPECT_EQ(json.size(), 26u);
        // Fallbacks are written out in full, so a second reading finds nothing left to replace.
        // This must hold for every row, including those with dropped or defaulted entries.
        EXPECT_EQ(Config(json).toJson(), json);
    }
}

TEST(Config, ToolboxRepairPutsTheTwoNewToolsAfterHideSelected)
{
    using F = FinderToolType;
    // Six entries hold "Dissolve Folder", so the list reader adds nothing of its own.
    Array stored { finderTool(F::copyPath), finderTool(F::dissolveFolder), finderTool(F::cut),
        finderTool(F::hideSelected), finderTool(F::hideAll), finderTool(F::airdrop) };
    Config config(Dictionary { { "toolboxList", stored } });
    // Six tools go in and eight come out. The two additions stand at positions 4 and 5, straight
    // after "Hidden Selected Files", and the stored tools keep their order around them.
    EXPECT_THAT(finderKinds(config.toolboxList()),
        ElementsAre("Copy Path", "Dissolve Folder", "Cut", "Hidden Selected Files", "Hide/Show file extension",
            "Fix garbled filename", "Hidden All Files in Path", "AirDrop"));
    EXPECT_TRUE(config.toolboxList()[4]->enable());
    EXPECT_TRUE(config.toolboxList()[5]->enable());

    struct Unchanged {
        const char* name;
        Array stored;
    };
    // In the first row hideOrShowFileExtension alone stops the repair, even though it stands
    // before hideSelected and the second new tool is absent. In the second row there is no
    // hideSelected to insert after.
    for (auto& testCase : std::vector<Unchanged> {
             { "already repaired",
                 { finderTool(F::dissolveFolder), finderTool(F::hideOrShowFileExtension),
                     finderTool(F::hideSelected) } },
             { "no hideSelected", { finderTool(F::dissolveFolder), finderTool(F::cut) } },
             { "empty", {} },
         }) {
        SCOPED_TRACE(testCase.name);
        Config unchanged(Dictionary { { "toolboxList", testCase.stored } });
        // The dictionary forms are compared, so a changed field would show as well as an added or
        // moved tool.
        EXPECT_EQ(ToolModel::jsonList(unchanged.toolboxList()), testCase.stored);
    }
}

TEST(Config, EveryAssignmentReachesTheHandlerButElementChangesDoNot)
{
    auto config = makeObject<Config>();
    std::vector<std::string> keys;
    // keys is captured by reference, so the handler may only be called while this test's locals
    // exist.
    config->setKvoHandler([&](const std::string& key, auto&, auto&) { keys.push_back(key); });
    config->kvo(true);
    config->setICloudMenuModifer(0x80000);
    // The flag is already true in the default record: an assignment is reported even when the
    // value stays the same. Likewise the toolbox below is assigned to itself and still reported.
    config->setShouldShowStatusBarIcon(true);
    // Changing a tool inside the list assigns no property of the record, so no key is expected for
    // it.
    config->toolboxList()[0]->setEnable(false);
    config->setToolboxList(config->toolboxList());
    config->kvo(false);
    EXPECT_THAT(keys, ElementsAre("iCloudMenuModifer", "shouldShowStatusBarIcon", "toolboxList"));

    auto names = config->observablePropertyNames();
    // As many names as the dictionary form has keys. A new setting has to raise both counts, and
    // the positions checked below fix the order.
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names.front(), "shouldShowStatusBarIcon");
    EXPECT_EQ(names[7], "iCloudMenuModifer");
    EXPECT_EQ(names.back(), "toolboxList");
}
