/*
 * Launches the staged application with "--about" and searches the report it prints for its names,
 * versions, sandbox state and translated texts. The launches go through one helper that gives the
 * child a temporary home and a fixed search path, so a test steers the result by the environment
 * and languages it passes. The last test starts no process: it opens the same bundle inside the
 * test program and reads its strings tables and property list. Without CLICKORA_STAGED_EXECUTABLE
 * nothing here is compiled.
 */
#include "NSBundle.h"
#include "NSTask.h"
#include "PropertyList.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#ifdef CLICKORA_STAGED_EXECUTABLE

namespace {

// Runs the staged application with a throwaway home, so no real preferences take part; `languages` is
// stored first as the application's "AppleLanguages", as the in-app language choice does.
std::string about(std::map<std::string, std::string> environment, const Array& languages = {})
{
    TemporaryDirectory home;
    if (!languages.empty()) {
        // Writing the file must come before the launch, since the child reads its language choice
        // at startup.
        auto bytes = PropertyList::encode(Dictionary { { "AppleLanguages", languages } });
        std::string text(bytes->begin(), bytes->end());
        home.writeFile("Library/Preferences/" CLICKORA_BUNDLE_IDENTIFIER ".plist", text);
    }
    // The map is a copy, so the caller's stays as it was; these three entries replace whatever the
    // caller passed under the same names.
    environment["PATH"] = "/usr/bin:/bin";
    environment["HOME"] = home.path();
    // Points at the same Library folder that received the preferences file above.
    environment["PLATFORM_LIBRARY_DIR"] = home / "Library";
    auto result = NSTask::runAndCollect(
        { .launchPath = CLICKORA_STAGED_EXECUTABLE, .arguments = { "--about" }, .environment = environment });
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void; after a failed
    // launch the caller still gets the output and its own searches fail too.
    EXPECT_TRUE(result.launched) << result.error.localizedDescription;
    EXPECT_EQ(result.terminationStatus, 0);
    return std::string(result.standardOutput.begin(), result.standardOutput.end());
}

} // namespace

TEST(StagedBundle, ReportsItselfInEnglish)
{
    auto output = about({ { "LANGUAGE", "en_US" }, { "PLATFORM_SYSTEM_VERSION", "14.6.1" } });
    EXPECT_NE(output.find("Display name: Clickora\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Bundle identifier: com."), std::string::npos) << output;
    EXPECT_NE(output.find("Sandboxed: no\n"), std::string::npos) << output;
    EXPECT_NE(output.find("System version: 14.6.1\n"), std::string::npos) << output;
    // The line break in the searched text pins the whole value: "Language: en-US" would not match.
    EXPECT_NE(output.find("Language: en\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Text \"New File\": New File\n"), std::string::npos) << output;
}

TEST(StagedBundle, ReportsItselfInChineseInTheSandbox)
{
    auto output = about({ { "LANGUAGE", "zh_CN" }, { "APP_SANDBOX_CONTAINER_ID", "" } });
    EXPECT_NE(output.find("Display name: 右键助手\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Sandboxed: yes\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Language: zh-Hans\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Text \"New File\": 新建文件\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Text \"Open in %@\": 在 %@ 中打开\n"), std::string::npos) << output;
}

TEST(StagedBundle, StoredLanguageChoiceGovernsTheNextLaunch)
{
    // The environment asks for English and the stored choice for Chinese, so Chinese output shows
    // that the stored choice wins.
    auto output = about({ { "LANGUAGE", "en_US" } }, { "zh-Hans" });
    EXPECT_NE(output.find("Language: zh-Hans\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Text \"New File\": 新建文件\n"), std::string::npos) << output;
}

TEST(StagedBundle, EveryStringsTableParses)
{
    // A malformed table reads as empty, so check one translated key of each.
    ScopedEnvironment language("LANGUAGE", "zh_CN");
    std::string executable = CLICKORA_STAGED_EXECUTABLE;
    // Goes from the executable up to the bundle in two cuts: "X.app/Contents/MacOS/X" becomes
    // "X.app/Contents", then "X.app".
    auto contents = executable.substr(0, executable.rfind("/MacOS/"));
    auto bundle = NSBundle::bundleWithPath(contents.substr(0, contents.rfind('/')));
    ASSERT_TRUE(bundle);
    // Fatal on failure, since the translations below hold for zh-Hans alone.
    ASSERT_EQ(bundle->preferredLocalizations().front(), "zh-Hans");
    struct Case {
        const char* table;
        const char* key;
        const char* translation;
    } cases[] = {
        { "", "Kind tips", "温馨提示" },
        { "QZUpdateManager", "Skip This Version", "跳过此版本" },
        { "QZPermissionManager", "Skip", "跳过" },
        { "QZShortcutManager", "Click to edit", "点击编辑" },
        { "QZLanguage", "Follow The System", "跟随系统" },
        { "InfoPlist", "CFBundleDisplayName", "右键助手" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(bundle->localizedStringForKey(c.key, "", c.table), c.translation);
    }
    auto* types = bundle->infoDictionary().at("CFBundleURLTypes").array();
    ASSERT_TRUE(types && !types->empty());
    auto* schemes = types->front().find("CFBundleURLSchemes");
    ASSERT_TRUE(schemes && schemes->array());
    EXPECT_EQ(schemes->array()->front(), Value("Clickora"));
}

#endif
