/*
 * Runs real shell commands, and looks up, opens and launches applications within the fixture's own
 * home and session. Log messages are collected through a sink, so tests can check what was
 * reported as well as what was returned. For lookups they write small app bundles to disk and then
 * ask by identifier. A lookup scope remembers answers while it lives, so the order of writing,
 * asking and leaving the scope decides what is seen. Launch callbacks come either inside the call
 * or once the clock has run.
 */
#include "AppMacro.h"
#include "CommandMacro.h"
#include "NSUserDefaults.h"
#include "PropertyList.h"
#include "QZLog.h"
#include "SessionTestFixture.h"
#include "String+Path.h"
#include "SystemLog.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

class CommandAndLaunch : public SessionTestFixture {
protected:
    void SetUp() override
    {
        SessionTestFixture::SetUp();
        QZ_LOG_RELEASE = true;
        // The sink captures this fixture, so TearDown has to remove it before the object goes
        // away.
        SystemLog::setSink([this](const SystemLog::Entry& entry) { m_log.push_back(entry.message); });
    }
    void TearDown() override
    {
        SystemLog::setSink(nullptr);
        QZ_LOG_RELEASE = false;
        SessionTestFixture::TearDown();
    }
    // Looks for the text anywhere in any message collected so far in the test, so it does not show
    // which call logged it.
    bool logged(const std::string& text) const
    {
        return std::any_of(
            m_log.begin(), m_log.end(), [&](auto& line) { return line.find(text) != std::string::npos; });
    }
    // Writes just enough for a lookup: the information file and an empty executable folder, with
    // no program inside. Without a version the key is left out altogether, which differs from an
    // empty version. Returns the bundle's path.
    std::string writeApp(const std::string& folder, const std::string& identifier, std::optional<std::string> version,
        const std::string& name = "Tool")
    {
        Dictionary info { { "CFBundleIdentifier", Value(identifier) }, { "CFBundleName", Value(name) },
            { "CFBundleExecutable", Value(name) } };
        if (version)
            info["CFBundleShortVersionString"] = Value(*version);
        auto bundle = folder + "/" + name + ".app";
        std::filesystem::create_directories(bundle + "/Contents/MacOS");
        auto bytes = *PropertyList::encode(Value(info), PropertyList::Format::XML);
        std::ofstream(bundle + "/Contents/Info.plist", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bundle;
    }
    std::vector<std::string> m_log;
};

TEST_F(CommandAndLaunch, ExecuteCMDResultsAndLogLines)
{
    // White space is trimmed at both ends: two leading spaces and the final newline are gone.
    EXPECT_EQ(ExecuteCMD("printf '  hello\\n'"), "hello");
    EXPECT_EQ(ExecuteCMD("true"), "");
    // A non-zero exit gives no value even though "out" was printed; the error output goes to the
    // log instead.
    EXPECT_EQ(ExecuteCMD("echo out; echo err >&2; exit 1"), std::nullopt);
    EXPECT_TRUE(logged("❌ cmd '/bin/bash -c echo out; echo err >&2; exit 1' 执行失败: err"));
    EXPECT_TRUE(logged("✅ cmd '/bin/bash -c printf '  hello\\n'' 执行成功:\nhello"));
    // The first list entry becomes $0 and the rest the positional parameters. They are passed as
    // separate arguments, so "a b" stays one word and $(x) is not expanded. With an empty list $0
    // remains the shell's own path.
    EXPECT_EQ(
        ExecuteCMD("printf '%s|' \"$0\" \"$@\"", std::vector<std::string> { "zero", "a b", "$(x)" }), "zero|a b|$(x)|");
    EXPECT_EQ(ExecuteCMD("printf '%s|' \"$0\" \"$#\"", std::vector<std::string> {}), "/bin/bash|0|");
    // A child that writes far more than a pipe holds still finishes.
    EXPECT_EQ(ExecuteCMD("head -c 1000000 /dev/zero | tr '\\0' x; head -c 500000 /dev/zero >&2")->size(), 1000000u);

    // A program that cannot be started also gives no value, but is logged with a wording of its
    // own.
    EXPECT_EQ(ExecuteCustomCMD("/nonexistent/program", { "a" }), std::nullopt);
    EXPECT_TRUE(logged("❌ custom cmd '/nonexistent/program a' 发生错误: "));
    EXPECT_EQ(ExecuteCustomCMD("/bin/echo", { "a", "b" }), "a b");
    EXPECT_TRUE(logged("✅ custom cmd '/bin/echo a b' 执行成功:\na b"));
}

TEST_F(CommandAndLaunch, QuotedNamesRunOnlyTheIntendedCommand)
{
    // Each name means something else to a shell or to cat when it is not quoted. The two that
    // begin with a dash would still be read as options after quoting, which is why the command
    // passes -- before the name.
    const char* names[] = { "with space", "it's", "$(touch pwned)", "`touch pwned`", "a;touch pwned", "a|touch pwned",
        "line\nbreak", "-n", "--help", "\"quoted\"", "$HOME" };
    auto folder = home().path("names");
    std::filesystem::create_directories(folder);
    for (auto* name : names) {
        SCOPED_TRACE(name);
        std::ofstream(folder + "/" + name) << "content of " << name;
        auto command = "cd " + String::shellFilePath(folder) + " && cat -- " + String::shellFilePath(name);
        EXPECT_EQ(ExecuteCMD(command), std::string("content of ") + name);
    }
    // The commands change into this folder first, so a touch that slipped through would have left
    // its file here.
    EXPECT_FALSE(std::filesystem::exists(folder + "/pwned"));
}

TEST_F(CommandAndLaunch, OpenFilePathAndOpenUrlFailures)
{
    auto missing = home().path("no such file");
    EXPECT_FALSE(OpenFilePath(missing));
    EXPECT_TRUE(logged("OpenFilePath: " + missing + " error: The file " + missing + " does not exist."));

    // The space makes the address unusable, yet the attempt is still logged with the text as
    // given.
    EXPECT_FALSE(OpenUrl("http://exa mple.org/"));
    EXPECT_TRUE(logged("Open url: http://exa mple.org/"));
    EXPECT_FALSE(OpenUrl("nobody://finderSync?index=1&password=hunter2"));
    // The password's value is masked in the log while the other parameters stay readable.
    EXPECT_TRUE(logged("Open url: nobody://finderSync?index=1&password=***"));
    EXPECT_FALSE(logged("hunter2"));
}

TEST_F(CommandAndLaunch, DefaultsToolReadsTheGlobalDomain)
{
    auto global = NSUserDefaults::globalDomainDefaults();
    global->setObject(Value(0.5), "com.apple.sound.beep.volume");
    // The command below reads the value from another process, so it has to be written out first.
    ASSERT_TRUE(global->synchronize());
    EXPECT_EQ(ExecuteCMD("defaults read -g com.apple.sound.beep.volume"), "0.5");
    EXPECT_EQ(ExecuteCMD("defaults read -g no.such.key"), std::nullopt);
    EXPECT_TRUE(logged("The domain/default pair of (kCFPreferencesAnyApplication, no.such.key) does not exist"));
}

TEST_F(CommandAndLaunch, AppUrlPrefersTheApplicationsFolderThenTheHighestVersion)
{
    auto applications = home().path("Applications");
    auto downloads = home().path("Downloads");
    auto elsewhere = home().path("Elsewhere");
    auto xcode = home().path("Library/Developer/Xcode/DerivedData");
    // The order of this list matters, because equal versions are decided by it.
    ScopedEnvironment folders(
        "PLATFORM_APPLICATIONS_DIRS", (applications + ":" + downloads + ":" + elsewhere + ":" + xcode).c_str());

    writeApp(applications, "com.example.tool", "2.0");
    writeApp(downloads, "com.example.tool", "3.1");
    // The copy in the applications folder wins with 2.0, although the downloads folder holds 3.1.
    EXPECT_EQ(AppUrl("com.example.tool")->path(), applications + "/Tool.app");
    EXPECT_EQ(AppVersion("com.example.tool"), "2.0");

    writeApp(downloads, "com.example.other", "1.9", "A");
    auto newest = writeApp(elsewhere, "com.example.other", "1.10", "A");
    // Version parts are compared as numbers: 10 is above 9, so 1.10 beats 1.9, which a comparison
    // by characters would reverse.
    EXPECT_EQ(AppUrl("com.example.other")->path(), newest);

    auto firstListed = writeApp(downloads, "com.example.same", "1.0", "B");
    writeApp(elsewhere, "com.example.same", "1.0", "B");
    EXPECT_EQ(AppUrl("com.example.same")->path(), firstListed);

    // A copy without a version ranks below any versioned one, even 0.1 in a folder listed later.
    writeApp(downloads, "com.example.unversioned", std::nullopt, "C");
    auto versioned = writeApp(elsewhere, "com.example.unversioned", "0.1", "C");
    EXPECT_EQ(AppUrl("com.example.unversioned")->path(), versioned);

    writeApp(xcode, "com.example.built", "9.0", "D");
    // A build product under DerivedData does not count as installed, even when it is the only
    // copy.
    EXPECT_EQ(AppUrl("com.example.built"), nullptr);
    EXPECT_FALSE(AppIsInstalled("com.example.built"));
    EXPECT_FALSE(AppIsInstalled("com.example.none"));
    EXPECT_TRUE(AppIsInstalled("com.example.tool"));
    EXPECT_EQ(AppInfoValue("CFBundleName", "com.example.tool"), "Tool");
    EXPECT_EQ(AppInfoValue("NoSuchKey", "com.example.tool"), std::nullopt);

    // The sign carries the result: negative when the first version is lower, positive when it is
    // higher.
    EXPECT_LT(CompareVersionTexts("9.5", "10.0"), 0);
    EXPECT_GT(CompareVersionTexts("1.10", "1.9"), 0);
}

// Within one scope (one menu) an identifier is looked up once; the next scope sees what changed since.
TEST_F(CommandAndLaunch, AppLookupScopeAnswersEachIdentifierOnce)
{
    auto applications = home().path("Applications");
    {
        AppLookupScope menu;
        EXPECT_FALSE(AppIsInstalled("com.example.tool"));
        // The application is written after the first question, so the absence already remembered
        // has to last until the outer scope ends.
        writeApp(applications, "com.example.tool", "1.0");
        {
            AppLookupScope nested;
            EXPECT_FALSE(AppIsInstalled("com.example.tool")) << "the outer scope's answer stands";
        }
        EXPECT_FALSE(AppIsInstalled("com.example.tool"));
        EXPECT_EQ(AppVersion("com.example.tool"), std::nullopt);
    }
    EXPECT_TRUE(AppIsInstalled("com.example.tool"));
    AppLookupScope next;
    // This question makes the new scope remember the bundle, which the removal below then takes
    // away. A remembered absence stands, whereas a remembered find is checked against the disk
    // again.
    EXPECT_EQ(AppVersion("com.example.tool"), "1.0");
    std::filesystem::remove_all(applications + "/Tool.app");
    EXPECT_FALSE(AppIsInstalled("com.example.tool")) << "a remembered bundle that is gone is not installed";
}

// Identifiers asked at once answer as each lookup would; one not asked is still looked up.
TEST_F(CommandAndLaunch, AppLookupScopeAsksForSeveralIdentifiersAtOnce)
{
    auto applications = home().path("Applications");
    writeApp(applications, "com.example.tool", "1.0");
    {
        // Both identifiers are settled here, before the next lines write more bundles, so the
        // absent one stays absent for the whole scope.
        AppLookupScope menu({ "com.example.tool", "com.example.absent" });
        writeApp(applications, "com.example.later", "3.0", "Later");
        EXPECT_TRUE(AppIsInstalled("com.example.tool"));
        EXPECT_EQ(AppVersion("com.example.tool"), "1.0");
        EXPECT_FALSE(AppIsInstalled("com.example.absent"));
        EXPECT_EQ(AppVersion("com.example.later"), "3.0") << "not asked at once, looked up when asked";
        writeApp(applications, "com.example.absent", "2.0", "Absent");
        EXPECT_FALSE(AppIsInstalled("com.example.absent")) << "the scope's answer stands";
    }
    AppLookupScope next({ "com.example.absent" });
    EXPECT_EQ(AppVersion("com.example.absent"), "2.0") << "the next scope sees what changed";
}

TEST_F(CommandAndLaunch, RunningAndLaunchingApplications)
{
    writeApp(home().path("Applications"), "com.example.tool", "1.0");
    EXPECT_FALSE(AppIsRunning("com.example.tool"));
    // The peer registers as the running application, and releasing it further down makes the
    // application count as stopped.
    auto running = peer(7000);
    running->request(
        "registerRunning", { { "bundleIdentifier", Value("com.example.tool") }, { "name", Value("Tool") } });
    EXPECT_TRUE(AppIsRunning("com.example.tool"));

    int calls = 0;
    // A delay of 0 calls back in place; the 0.5 below is reached by the steps of 0.4 and 0.1.
    RunAppWithName("Tool", 0, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << "at once, before returning";
    RunAppWithName("Tool", 0.5, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    clock().advance(0.4);
    EXPECT_EQ(calls, 1);
    clock().advance(0.1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(session().launchRequests().empty()) << "a running application is left alone";
    RunAppWithName("Nothing", 0, [&] { ++calls; });
    // An unknown name brings no callback here, unlike an unknown identifier, which is answered
    // with false.
    EXPECT_EQ(calls, 2);

    std::optional<bool> answer;
    RunAppWithBundleID("com.example.none", std::nullopt, true, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    RunAppWithBundleID("com.example.tool", std::nullopt, true, [&](bool ok) { answer = ok; });
    // The application is still running, so the answer comes inside the call and no launch is
    // requested.
    EXPECT_EQ(answer, true);

    running.reset();
    // Cleared so that the true from the previous call cannot pass for the answer of the launch.
    answer.reset();
    RunAppWithBundleID("com.example.tool", std::vector<std::string> { "--flag" }, false, [&](bool ok) { answer = ok; });
    EXPECT_FALSE(answer.has_value()) << "the launch answers on the main queue";
    clock().runUntilIdle();
    EXPECT_EQ(answer, true);
    // The single request belongs to the last call, which shows that the earlier ones launched
    // nothing.
    ASSERT_EQ(session().launchRequests().size(), 1u);
    EXPECT_EQ(session().launchRequests()[0].arguments, (std::vector<std::string> { "--flag" }));
}

} // namespace
