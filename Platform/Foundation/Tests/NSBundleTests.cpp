/*
 * Builds small bundle trees in a temporary folder and checks how NSBundle finds their information,
 * translations and resources. Most tests write the tree first and then open it by its path.
 * Lookups depend on process-wide state, namely the language variables and the choice of main
 * bundle, so the fixture fixes both. Where a test needs another language, it sets the variable
 * before opening the bundle.
 */
#include "NSBundle.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class NSBundleTest : public testing::Test {
protected:
    // The members are built before this runs and destroyed after TearDown. The main bundle choice
    // is therefore dropped while the temporary folder still exists, and no test inherits a path
    // from another.
    void SetUp() override { NSBundle::setMainBundlePathForTesting(std::nullopt); }
    void TearDown() override { NSBundle::setMainBundlePathForTesting(std::nullopt); }

    ScopedPlatformHome m_home;
    // A null value unsets the variable. LANGUAGE comes before LANG, so one left over from the
    // user's session would override the languages that the tests choose.
    ScopedEnvironment m_language { "LANGUAGE", nullptr };
    ScopedEnvironment m_lang { "LANG", "en_US.UTF-8" };
    TemporaryDirectory m_folder;
};

TEST_F(NSBundleTest, ReadsTheApplicationLayout)
{
    for (bool xml : { false, true }) {
        SCOPED_TRACE(xml ? "XML" : "binary");
        std::string path = m_folder / (xml ? "Xml.app" : "Binary.app");
        TestBundle(path).setInfo({ { "CFBundleIdentifier", "com.example.app" }, { "CFBundleExecutable", "App" } }, xml);
        auto bundle = NSBundle::bundleWithPath(path);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->bundlePath(), path);
        EXPECT_EQ(bundle->resourcePath(), path + "/Contents/Resources");
        EXPECT_EQ(bundle->executablePath(), path + "/Contents/MacOS/App");
        EXPECT_EQ(bundle->bundleIdentifier(), "com.example.app");
        // The information names no development region, so this is the default.
        EXPECT_EQ(bundle->developmentLocalization(), "en");
        // The trailing slash must be removed before the lookup, otherwise the same folder would
        // get a second object.
        EXPECT_EQ(NSBundle::bundleWithPath(path + "/"), bundle) << "one object per folder";
    }
}

TEST_F(NSBundleTest, ResourceBundlesKeepEverythingAtTheTop)
{
    std::string path = m_folder / "Icons.bundle";
    TestBundle(path, TestBundle::Layout::Flat)
        .setInfo({ { "CFBundleIdentifier", "com.example.icons" } })
        .writeResource("star.png", "png");
    auto bundle = NSBundle::bundleWithPath(path);
    ASSERT_TRUE(bundle);
    // In the flat layout the bundle folder is itself the resources folder, with no Contents in
    // between.
    EXPECT_EQ(bundle->resourcePath(), path);
    EXPECT_EQ(bundle->bundleIdentifier(), "com.example.icons");
    EXPECT_EQ(bundle->pathForResource("star", "png"), path + "/star.png");
}

TEST_F(NSBundleTest, MissingOrDamagedInformationGivesAnEmptyDictionary)
{
    // Nothing at the path, a plain file and an empty path give no bundle at all. An existing
    // folder without usable information, as below, still gives one.
    EXPECT_EQ(NSBundle::bundleWithPath(m_folder / "None.app"), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath(m_folder.writeFile("file.app", "x")), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath(""), nullptr);

    TestBundle(m_folder / "Empty.app");
    auto empty = NSBundle::bundleWithPath(m_folder / "Empty.app");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->infoDictionary().empty());
    EXPECT_FALSE(empty->bundleIdentifier());

    m_folder.writeFile("Bad.app/Contents/Info.plist", "<plist><dict><key>a</key>");
    EXPECT_TRUE(NSBundle::bundleWithPath(m_folder / "Bad.app")->infoDictionary().empty());
    // This list is well formed, but its top object is an array, so it must count as no information
    // just like the broken one above.
    m_folder.writeFile("Array.app/Contents/Info.plist", "<plist><array><string>a</string></array></plist>");
    EXPECT_TRUE(NSBundle::bundleWithPath(m_folder / "Array.app")->infoDictionary().empty());
}

TEST_F(NSBundleTest, LooksUpStringsInTheChosenThenTheDevelopmentLocalization)
{
    ScopedEnvironment lang("LANG", "de_DE.UTF-8");
    std::string path = m_folder / "Strings.app";
    TestBundle(path)
        .setInfo({ { "CFBundleDevelopmentRegion", "en" } })
        .writeStrings("en", "Localizable", "\"Open\" = \"Open!\"; \"Quit\" = \"Quit!\";")
        .writeStrings("de", "Localizable", "\"Open\" = \"Öffnen\";")
        .writeStrings("de", "Menu", "\"Open\" = \"Aufmachen\";")
        .writeStrings("fr", "Localizable", "\"Open\" = \"Ouvrir\";");
    auto bundle = NSBundle::bundleWithPath(path);
    // The names come back sorted, not in the order in which the tables were written.
    EXPECT_EQ(bundle->localizations(), (std::vector<std::string> { "de", "en", "fr" }));
    EXPECT_EQ(bundle->preferredLocalizations(), std::vector<std::string> { "de" });

    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    };
    // A key is looked for in German, then in English, and an empty table name means "Localizable".
    // "Quit" is missing in German and so gives "Quit!". A key found in neither gives the value
    // passed in or, if that is empty, the key itself. French is never consulted.
    const Case cases[] = {
        { "Open", "", "", "Öffnen" },
        { "Open", "", "Localizable", "Öffnen" },
        { "Open", "", "Menu", "Aufmachen" },
        { "Quit", "", "", "Quit!" }, // only the development table has it
        { "Open in %@", "", "", "Open in %@" },
        { "Missing", "Fallback", "", "Fallback" },
        { "Missing", "", "NoSuchTable", "Missing" },
        { "", "", "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(bundle->localizedStringForKey(c.key, c.value, c.table), c.expected);
    }
}

TEST_F(NSBundleTest, DamagedStringsTableCountsAsEmpty)
{
    ScopedEnvironment lang("LANG", "de_DE.UTF-8");
    std::string path = m_folder / "Broken.app";
    // The German table breaks off after a complete entry for "Open". That entry must not be used:
    // the whole table is dropped and the English text comes out.
    TestBundle(path)
        .writeStrings("en", "Localizable", "\"Open\" = \"Open!\";")
        .writeStrings("de", "Localizable", "\"Open\" = \"Öffnen\"; \"Quit\" = ");
    EXPECT_EQ(NSBundle::bundleWithPath(path)->localizedStringForKey("Open", "", ""), "Open!");
}

TEST_F(NSBundleTest, LocalizedInformationComesFirst)
{
    ScopedEnvironment lang("LANG", "zh_CN.UTF-8");
    std::string path = m_folder / "Named.app";
    TestBundle(path)
        .setInfo(
            { { "CFBundleName", "Clicker" }, { "CFBundleDisplayName", "Clicker Display" }, { "CFBundleVersion", "7" } })
        .writeStrings("en", "InfoPlist", "CFBundleDisplayName = \"Clicker EN\";")
        .writeStrings("zh-Hans", "InfoPlist", "\"CFBundleDisplayName\" = \"点击\";");
    auto bundle = NSBundle::bundleWithPath(path);
    EXPECT_EQ(bundle->preferredLocalizations(), std::vector<std::string> { "zh-Hans" });
    // Only the chosen localisation's entries are here. Neither the English name nor the plain
    // information is mixed in.
    EXPECT_EQ(bundle->localizedInfoDictionary(), (Dictionary { { "CFBundleDisplayName", "点击" } }));
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleDisplayName"), Value("点击"));
    // The translated entries have no version, so the lookup goes on to the plain information.
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("CFBundleVersion"), Value("7"));
    EXPECT_EQ(bundle->objectForInfoDictionaryKey("Missing"), std::nullopt);
}

TEST_F(NSBundleTest, MatchesPreferredLanguagesToLocalizations)
{
    using List = std::vector<std::string>;
    struct Case {
        List localizations;
        List preferences;
        List expected;
    };
    // Chinese regions lead to a script: CN to zh-Hans, TW and HK to zh-Hant. Otherwise an exact
    // match comes before the bare language, so en-GB takes en only where there is no en-GB, and
    // pt-BR accepts pt-PT as the nearest. Case and underscores do not matter. Preferences are
    // tried in order, so "ko" is passed over for "ja-JP". "Base" is never a language, and no match
    // gives an empty list.
    const Case cases[] = {
        { { "en", "zh-Hans", "zh-Hant" }, { "zh-Hans-CN" }, { "zh-Hans" } },
        { { "en", "zh-Hans", "zh-Hant" }, { "zh-CN" }, { "zh-Hans" } },
        { { "en", "zh-Hans", "zh-Hant" }, { "zh-TW" }, { "zh-Hant" } },
        { { "en", "zh-Hans", "zh-Hant" }, { "zh-HK" }, { "zh-Hant" } },
        { { "en", "en-GB", "fr" }, { "en-GB" }, { "en-GB" } },
        { { "en", "fr" }, { "en-GB" }, { "en" } },
        { { "en", "fr" }, { "EN_gb" }, { "en" } },
        { { "en", "pt-PT" }, { "pt-BR" }, { "pt-PT" } },
        { { "Base", "en", "ja" }, { "ko", "ja-JP", "en" }, { "ja" } },
        { { "Base", "en" }, { "Base" }, {} },
        { { "en", "fr" }, { "de" }, {} },
        { {}, { "en" }, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.preferences) + " in " + testing::PrintToString(c.localizations));
        EXPECT_EQ(NSBundle::preferredLocalizationsFromArray(c.localizations, c.preferences), c.expected);
    }
}

TEST_F(NSBundleTest, PreferredLanguagesComeFromTheEnvironment)
{
    struct Case {
        const char* language;
        const char* lang;
        const char* expected;
    };
    // LANGUAGE is a list split at colons and comes before LANG, but counts as unset when empty.
    // Endings such as ".UTF-8" and "@euro" are dropped before matching.
    const Case cases[] = {
        { nullptr, "zh_CN.UTF-8", "zh-Hans" },
        { "ja:de", "zh_CN.UTF-8", "ja" },
        { "", "fr_FR@euro", "fr" },
        { nullptr, "C", "en" }, // nothing usable: the development localisation
        { nullptr, nullptr, "en" },
    };
    // There is one bundle object per folder, so each case gets a folder of its own and with it a
    // fresh object.
    int index = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(unset)");
        ScopedEnvironment language("LANGUAGE", c.language);
        ScopedEnvironment lang("LANG", c.lang);
        std::string path = m_folder / ("Env" + std::to_string(index++) + ".app");
        // Empty tables are enough here, since a localisation counts by being present and not by
        // what it translates.
        TestBundle(path)
            .writeStrings("en", "Localizable", "")
            .writeStrings("fr", "Localizable", "")
            .writeStrings("ja", "Localizable", "")
            .writeStrings("zh-Hans", "Localizable", "");
        EXPECT_EQ(NSBundle::bundleWithPath(path)->preferredLocalizations(), std::vector<std::string> { c.expected });
    }
}

TEST_F(NSBundleTest, FindsResources)
{
    ScopedEnvironment lang("LANG", "fr_FR.UTF-8");
    std::string path = m_folder / "Res.app";
    TestBundle bundleTree(path);
    bundleTree.writeResource("Funk.aiff", "a")
        .writeResource("Templates/Word.docx", "d")
        .writeResource("fr.lproj/Help.html", "fr")
        .writeResource("en.lproj/Help.html", "en")
        .writeResource("en.lproj/Only.txt", "en")
        .writeResource("OpenInApp", "script");
    auto bundle = NSBundle::bundleWithPath(path);
    auto resources = bundleTree.resourcePath();
    EXPECT_EQ(bundle->pathForResource("Funk", "aiff"), resources + "/Funk.aiff");
    EXPECT_EQ(bundle->pathForResource("Word", "docx", "Templates"), resources + "/Templates/Word.docx");
    EXPECT_EQ(bundle->pathForResource("Help", "html"), resources + "/fr.lproj/Help.html");
    // There is no French copy, so the search goes on to the development localisation.
    EXPECT_EQ(bundle->pathForResource("Only", "txt"), resources + "/en.lproj/Only.txt");
    // An empty type means a name without extension, and no dot may be added to it.
    EXPECT_EQ(bundle->pathForResource("OpenInApp", ""), resources + "/OpenInApp");
    EXPECT_EQ(bundle->pathForResource("Funk", "wav"), std::nullopt);
    EXPECT_EQ(bundle->pathForResource("", "aiff"), std::nullopt);
    // Names and types that would lead out of the resources folder, or hide a NUL, name nothing.
    bundleTree.writeResource("Inside/Funk.aiff", "i");
    std::filesystem::create_directories(m_folder / "Res.app/Contents");
    std::ofstream(m_folder / "Res.app/Contents/Outside.aiff") << "o";
    for (auto [name, type] : std::vector<std::pair<std::string, std::string>> { { "../Outside", "aiff" },
             { "Inside/Funk", "aiff" }, { "..", "" }, { ".", "" }, { std::string("Funk\0x", 6), "aiff" },
             { "Funk", "aiff/../../Outside.aiff" }, { "Funk", std::string("aiff\0", 5) } })
        EXPECT_EQ(bundle->pathForResource(name, type), std::nullopt) << name << " " << type;
    // The same file is found once the folder is passed as its own argument. A slash inside the
    // name is what was refused above.
    EXPECT_EQ(bundle->pathForResource("Funk", "aiff", "Inside"), resources + "/Inside/Funk.aiff");
}

TEST_F(NSBundleTest, MainBundle)
{
    // The test program is not inside a bundle: its folder is the main bundle.
    auto program = NSBundle::mainBundle();
    ASSERT_TRUE(program);
    // The extra character takes in the slash, so a folder whose name merely begins the same way
    // would not pass.
    EXPECT_EQ(program->executablePath().substr(0, program->bundlePath().size() + 1), program->bundlePath() + "/");

    std::string fromEnvironment = m_folder / "Env.app";
    TestBundle(fromEnvironment).setInfo({ { "CFBundleIdentifier", "com.example.env" } });
    {
        ScopedEnvironment variable("PLATFORM_MAIN_BUNDLE", fromEnvironment.c_str());
        // The main bundle found earlier is remembered. It has to be forgotten after the variable
        // is set, or the old one would still be returned.
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "com.example.env");

        std::string overridden = m_folder / "Test.app";
        TestBundle(overridden).setInfo({ { "CFBundleIdentifier", "com.example.test" } });
        // A path set this way wins over the variable, which is still set here.
        NSBundle::setMainBundlePathForTesting(overridden);
        EXPECT_EQ(NSBundle::mainBundle()->bundleIdentifier(), "com.example.test");
        EXPECT_EQ(NSBundle::mainBundle(), NSBundle::bundleWithPath(overridden));
    }
    // The variable is gone with its scope, so forgetting the chosen path leads back to the
    // program's own folder and to the very same object as at the start.
    NSBundle::setMainBundlePathForTesting(std::nullopt);
    EXPECT_EQ(NSBundle::mainBundle(), program);
}

} // namespace
