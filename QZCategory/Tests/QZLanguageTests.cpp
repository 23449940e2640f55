/*
 * Checks how a language choice is stored under AppleLanguages, how the user is asked to restart,
 * and how the application is relaunched. The fixture supplies a temporary home with an application
 * bundle, a presenter that answers alerts from a script, and an exit handler that counts instead
 * of ending the process. A test queues its answer before calling set, because the alert is
 * answered within that call. The last test goes the other way and reads the language in effect
 * from the bundle.
 */
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSUserDefaults.h"
#include "PlatformTestFixture.h"
#include "QZLanguage.h"
#include "ScriptedPresenter.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

namespace {

class QZLanguageService : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        // The home comes first because the bundle's path lies inside it; TearDown releases them in
        // the reverse order.
        m_home.emplace();
        m_bundle.emplace(m_home->path("Apps/App.app"));
        m_bundle->setInfo(
            { { "CFBundleIdentifier", Value("com.example.language") }, { "CFBundleDevelopmentRegion", Value("en") } });
        // Just this one key is translated. The other alert texts therefore come out as their keys,
        // which shows that the button title really went through the table.
        m_bundle->writeStrings("en", "QZLanguage", "\"Restart\" = \"Restart now\";");
        NSBundle::setMainBundlePathForTesting(m_bundle->path());
        NSUserDefaults::resetStandardUserDefaults();
        Presenter::setCurrent(m_presenter);
        NSApplication::sharedApplication()->setExitHandler([this] { ++m_exits; });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is.
        NSApplication::sharedApplication()->setExitHandler(nullptr);
        Presenter::setCurrent(nullptr);
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        NSUserDefaults::resetStandardUserDefaults();
        m_bundle.reset();
        m_home.reset();
        PlatformTestFixture::TearDown();
    }
    // Empty when nothing is stored, which is the state that following the system leaves behind.
    std::optional<Value> stored() { return NSUserDefaults::standardUserDefaults()->objectForKey("AppleLanguages"); }

    std::optional<ScopedPlatformHome> m_home;
    std::optional<TestBundle> m_bundle;
    std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
    int m_exits = 0;
};

// The second argument is the language in effect. When the choice equals it, set returns without
// writing, so the different value stored beforehand must still be there.
TEST_F(QZLanguageService, ChoosingTheLanguageInEffectDoesNothing)
{
    NSUserDefaults::standardUserDefaults()->setObject(Value(Array { Value("de") }), "AppleLanguages");
    bool called = false;
    QZLanguage::set(QZLanguageModel(LanguageType::en), LanguageType::en, [&](bool) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(m_presenter->alerts().empty());
    EXPECT_EQ(stored(), Value(Array { Value("de") }));
}

// Cancel refuses the restart, not the choice: the language is stored, the handler gets false and
// the application goes on running.
TEST_F(QZLanguageService, ChoiceIsStoredAndCancelKeepsRunning)
{
    std::vector<bool> answers;
    m_presenter->answerAlert(NSAlertSecondButtonReturn);
    QZLanguage::set(
        QZLanguageModel(LanguageType::ptPT), LanguageType::en, [&](bool restart) { answers.push_back(restart); });
    EXPECT_EQ(stored(), Value(Array { Value("pt-PT") }));
    ASSERT_EQ(m_presenter->alerts().size(), 1u);
    auto& alert = m_presenter->alerts()[0];
    EXPECT_EQ(alert.messageText, "Kind tips");
    EXPECT_EQ(alert.informativeText, "Restart app tips");
    EXPECT_EQ(alert.buttons, (std::vector<std::string> { "Restart now", "Cancel" }));
    EXPECT_EQ(answers, (std::vector<bool> { false }));
    EXPECT_EQ(m_exits, 0);

    m_presenter->answerAlert(NSAlertSecondButtonReturn);
    // Following the system removes the stored entry instead of writing one. A null handler is
    // accepted.
    QZLanguage::set(QZLanguageModel(LanguageType::followSystem), LanguageType::ptPT, nullptr);
    EXPECT_FALSE(stored());
    // Another process reading the file sees it too.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->synchronize());
}

TEST_F(QZLanguageService, WithoutRestartWritesButAsksNothing)
{
    bool called = false;
    QZLanguage::set(LanguageType::ja, false, [&](bool) { called = true; });
    EXPECT_EQ(stored(), Value(Array { Value("ja") }));
    // Always writes, even when the same language is stored already.
    QZLanguage::set(LanguageType::ja, false, nullptr);
    EXPECT_EQ(stored(), Value(Array { Value("ja") }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(m_presenter->alerts().empty());
}

// The handler runs before the application exits, so the caller can still save its state.
TEST_F(QZLanguageService, RestartCallsBackThenRelaunchesAndTerminates)
{
    // An open stand-in of our own records how it was started.
    TemporaryDirectory tools;
    auto record = tools / "open.args";
    // The script writes to a temporary name and then renames it, so the waiting loop below cannot
    // see a half-written record.
    auto script = tools.writeFile("open",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".tmp' && mv '" + record + ".tmp' '" + record + "'\n");
    chmod(script.c_str(), 0755);
    ScopedEnvironment toolsDir("PLATFORM_TOOLS_DIR", tools.path().c_str());

    std::vector<std::string> events;
    // Replaces the fixture's counter, so that the handler and the exit land in one list and their
    // order can be compared.
    NSApplication::sharedApplication()->setExitHandler([&] { events.push_back("exit"); });
    m_presenter->answerAlertWithButton("Restart now");
    QZLanguage::set(LanguageType::de, true, [&](bool restart) { events.push_back(restart ? "restart" : "cancel"); });
    EXPECT_EQ(events, (std::vector<std::string> { "restart", "exit" }));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The script runs as a separate process and may finish after set has returned. poll without
    // descriptors is just a 5 millisecond sleep; if the deadline passes, the reads give empty
    // strings and the checks fail.
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline)
        poll(nullptr, 0, 5);
    std::ifstream in(record);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // The option -n makes open start a new instance even though this one is still running.
    EXPECT_EQ(first, "-n");
    EXPECT_EQ(second, m_bundle->path());
}

// The tools folder is empty, so there is nothing to start. The failure is printed and the
// application does not exit, but the choice stays stored.
TEST_F(QZLanguageService, FailedRelaunchKeepsRunning)
{
    TemporaryDirectory tools;
    ScopedEnvironment toolsDir("PLATFORM_TOOLS_DIR", tools.path().c_str());
    m_presenter->answerAlert(NSAlertFirstButtonReturn);
    testing::internal::CaptureStdout();
    QZLanguage::set(LanguageType::ko, true, nullptr);
    auto output = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match at the start alone, so this tests for a prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(output.rfind("重启app失败:", 0), 0u) << output;
    EXPECT_EQ(m_exits, 0);
    EXPECT_EQ(stored(), Value(Array { Value("ko") }));
}

// Each bundle has a single localisation, which must therefore be the one in effect. Italian is not
// among the supported languages and is reported as followSystem.
TEST_F(QZLanguageService, CurrentTypeIsTheLocalisationInEffect)
{
    struct Case {
        const char* localization;
        const char* language;
        LanguageType expected;
    } cases[] = {
        { "en", "en_US", LanguageType::en },
        { "pt-PT", "pt_PT", LanguageType::ptPT },
        { "it", "it_IT", LanguageType::followSystem },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.localization);
        TemporaryDirectory folder;
        TestBundle bundle(folder / "Only.app");
        bundle.setInfo({ { "CFBundleIdentifier", Value("com.example.only") },
            { "CFBundleDevelopmentRegion", Value(c.localization) } });
        // The strings file is what makes the localisation exist in the bundle.
        bundle.writeStrings(c.localization, "Localizable", "\"a\" = \"b\";");
        ScopedEnvironment language("LANGUAGE", c.language);
        NSBundle::setMainBundlePathForTesting(bundle.path());
        EXPECT_EQ(QZLanguage::currentType(), c.expected);
    }
    auto all = QZLanguage::allLanguages();
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front().languageType(), LanguageType::followSystem);
    EXPECT_EQ(all.front().code(), "");
    EXPECT_EQ(all.back().code(), "de");
}

}
