/*
 * Checks localized lookups against a main bundle made on disk, and the mapping between language
 * numbers, codes and titles. A scoped object writes the bundle and makes it the main one, while
 * the LANGUAGE variable chooses the table. A lookup that finds nothing gives the key back, which
 * is what the English case relies on. The title of the follow-the-system entry goes through the
 * same lookup, in a table of its own; the named languages carry fixed titles.
 */
#include "NSBundle.h"
#include "QZLanguage.h"
#include "QZLanguageModel.h"
#include "StringLocal.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <gtest/gtest.h>

namespace {

// A bundle with an English and a Chinese table, made the main bundle while the object lives.
class ScopedMainBundle {
public:
    // The name serves both as the folder and as the end of the identifier, so two bundles can
    // stand side by side in one temporary folder.
    ScopedMainBundle(const TemporaryDirectory& folder, const std::string& name, const std::string& translation)
        : m_bundle(folder / name)
    {
        // The English table exists but lacks "New File", so an English lookup has to fall back to
        // the key even though a table was found.
        m_bundle.setInfo({ { "CFBundleIdentifier", "com.example." + name }, { "CFBundleDevelopmentRegion", "en" } })
            .writeStrings("en", "Localizable", "\"Unused\" = \"Unused\";")
            .writeStrings("zh-Hans", "Localizable", "\"New File\" = \"" + translation + "\";")
            .writeStrings("zh-Hans", "QZLanguage", "\"Follow The System\" = \"跟随系统\";");
        NSBundle::setMainBundlePathForTesting(m_bundle.path());
    }
    // The main bundle path is global, so it is cleared before the next bundle or test.
    ~ScopedMainBundle() { NSBundle::setMainBundlePathForTesting(std::nullopt); }

private:
    TestBundle m_bundle;
};

} // namespace

TEST(StringLocal, LooksUpTheMainBundlesTableWithTheKeyAsFallback)
{
    // The variable uses the POSIX spelling zh_CN, which has to lead to the table stored under
    // zh-Hans.
    ScopedEnvironment language("LANGUAGE", "zh_CN");
    TemporaryDirectory folder;
    {
        ScopedMainBundle app(folder, "App.app", "新建文件");
        EXPECT_EQ(String::local("New File"), "新建文件");
        // The second argument does not change the result.
        EXPECT_EQ(String::local("New File", "menu title"), "新建文件");
        EXPECT_EQ(String::local("Open in %@"), "Open in %@");
        EXPECT_EQ(String::local(""), "");
        EXPECT_EQ(QZLanguageModel(LanguageType::followSystem).title(), "跟随系统");
    }
    {
        // The first bundle has been replaced by now. The same key giving the new text shows that
        // no table of the old bundle is still in use.
        ScopedMainBundle extension(folder, "Extension.appex", "新建文件（扩展）");
        EXPECT_EQ(String::local("New File"), "新建文件（扩展）");
    }
}

TEST(StringLocal, EnglishHasNoTableSoKeysComeBack)
{
    ScopedEnvironment language("LANGUAGE", "en");
    TemporaryDirectory folder;
    ScopedMainBundle app(folder, "App.app", "新建文件");
    EXPECT_EQ(String::local("New File"), "New File");
    EXPECT_EQ(QZLanguageModel(LanguageType::followSystem).title(), "Follow The System");
}

TEST(LanguageType, RawValuesCodesAndTitles)
{
    // A missing type marks a number that must not convert.
    struct Case {
        std::int64_t raw;
        std::optional<LanguageType> type;
        const char* code;
        const char* title;
    } cases[] = {
        { 1, LanguageType::zhHans, "zh-Hans", "简体中文" },
        { 2, LanguageType::zhHant, "zh-Hant", "繁體中文" },
        { 3, LanguageType::en, "en", "English" },
        { 4, LanguageType::ja, "ja", "日本語" },
        { 5, LanguageType::ko, "ko", "한국어" },
        { 6, LanguageType::fr, "fr", "Français" },
        { 7, LanguageType::es, "es", "Español" },
        { 8, LanguageType::ptPT, "pt-PT", "Português" },
        { 9, LanguageType::de, "de", "Deutsch" },
        { 10, std::nullopt, "", "" },
        { 255, std::nullopt, "", "" },
        { 256 + 3, std::nullopt, "", "" },
        { -1, std::nullopt, "", "" },
    };
    // 256 + 3 would turn into 3, English, if the number were cut to eight bits before the check;
    // it has to be refused like 255 and -1.
    for (auto& c : cases) {
        SCOPED_TRACE(c.raw);
        auto type = fromRaw<LanguageType>(c.raw);
        ASSERT_EQ(type, c.type);
        if (!type)
            continue;
        EXPECT_EQ(rawValue(*type), c.raw);
        EXPECT_EQ(QZLanguage::code(*type), c.code);
        QZLanguageModel model(*type);
        EXPECT_EQ(model.code(), c.code);
        EXPECT_EQ(model.title(), c.title);
    }
    // Zero is valid but kept out of the table, because its title depends on the current language
    // and its code is empty.
    EXPECT_EQ(fromRaw<LanguageType>(0), LanguageType::followSystem);
    EXPECT_EQ(QZLanguage::code(LanguageType::followSystem), "");
    QZLanguageModel empty;
    EXPECT_TRUE(empty.code().empty() && empty.title().empty());
}
