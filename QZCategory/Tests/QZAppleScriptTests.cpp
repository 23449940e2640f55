/*
 * Checks how script calls are turned into Apple events, run, and installed into the user's scripts
 * folder. The fixture puts a shell script named Echo.scpt into a temporary application bundle and
 * makes that the main bundle; the script prints what it receives, so the result text shows which
 * handler and arguments arrived. Completions come through the main queue, so tests call
 * runUntilIdle() before they look at a result. Alerts and panels are answered by the scripted
 * presenter, and those answers have to be queued before the call that asks.
 */
#include "NSBundle.h"
#include "NSFileManager.h"
#include "NSOpenPanel.h"
#include "PlatformTestFixture.h"
#include "QZAppleScript.h"
#include "ScriptedPresenter.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Result = std::pair<std::shared_ptr<NSAppleEventDescriptor>, std::optional<NSError>>;

class QZAppleScriptRunner : public PlatformTestFixture {
protected:
    void SetUp() override
    {
        PlatformTestFixture::SetUp();
        // The home comes first because the bundle is created inside it.
        m_home.emplace();
        m_bundle.emplace(m_home->path("Applications/App.app"));
        m_bundle->setInfo({ { "CFBundleIdentifier", Value("com.example.scripts") } });
        // Prints the handler and its arguments, one per line; the handler "fail" exits with 3.
        m_bundle->writeResource("Echo.scpt",
            "#!/bin/sh\n[ \"$1\" = fail ] && { echo broken >&2; exit 3; }\nfor a in \"$@\"; do echo \"$a\"; done\n");
        // The file is started through its #! line, which needs the execute permission.
        chmod((m_bundle->resourcePath() + "/Echo.scpt").c_str(), 0755);
        NSBundle::setMainBundlePathForTesting(m_bundle->path());
        Presenter::setCurrent(m_presenter);
    }
    void TearDown() override
    {
        // The presenter and main bundle path are global settings, so they are cleared before the
        // bundle and home they refer to go away.
        Presenter::setCurrent(nullptr);
        NSBundle::setMainBundlePathForTesting(std::nullopt);
        m_bundle.reset();
        m_home.reset();
        PlatformTestFixture::TearDown();
    }
    // An empty return means the completion did not run at all; a pair whose two halves are empty
    // means it ran with neither a descriptor nor an error. The lambda may capture the local by
    // reference because the queue is drained before returning.
    std::optional<Result> run(
        const std::string& name, std::optional<std::string> handler, std::optional<Array> arguments = std::nullopt)
    {
        std::optional<Result> result;
        QZAppleScript::executeScript(name, handler, arguments, [&](auto descriptor, auto error) {
            result = Result { descriptor, error };
        });
        EXPECT_FALSE(result) << "the completion runs later, on the main queue";
        clock().runUntilIdle();
        return result;
    }
    std::string scriptsFolder() { return QZAppleScript::getScriptLocalURL()->path(); }

    // Optional, so that SetUp can create them after the base fixture is ready and TearDown can
    // destroy them before it is taken down.
    std::optional<ScopedPlatformHome> m_home;
    std::optional<TestBundle> m_bundle;
    std::shared_ptr<ScriptedPresenter> m_presenter = std::make_shared<ScriptedPresenter>();
};

TEST_F(QZAppleScriptRunner, SubroutineEventCarriesTheConvertedArguments)
{
    auto date = Date::fromUnixTime(86400);
    auto file = NSURL::fileURLWithPath("/tmp/a b.txt");
    auto event = QZAppleScript::appleEvent(
        "handle", Array { Value("text"), Value(true), Value(2.5), Value(7), Value(date), Value(NSObjectRef(file)) });
    ASSERT_TRUE(event);
    EXPECT_EQ(event->eventClass(), kASAppleScriptSuite);
    EXPECT_EQ(event->eventID(), kASSubroutineEvent);
    // In the Apple Event Manager, -1 asks for a generated return ID and 0 means no particular
    // transaction.
    EXPECT_EQ(event->returnID(), -1);
    EXPECT_EQ(event->transactionID(), 0);
    ASSERT_TRUE(event->target());
    EXPECT_EQ(event->target()->descriptorType(), typeProcessSerialNumber);
    // A process serial number is two 32-bit halves, high then low; 0 and 2 name the current
    // process, so the event is addressed to the caller itself. The descriptor holds raw bytes,
    // hence the size check before the copy.
    std::uint32_t psn[2];
    ASSERT_EQ(event->target()->data().size(), sizeof psn);
    std::memcpy(psn, event->target()->data().data(), sizeof psn);
    EXPECT_EQ(psn[0], 0u);
    EXPECT_EQ(psn[1], 2u);
    EXPECT_EQ(event->paramDescriptorForKeyword(keyASSubroutineName)->stringValue(), "handle");

    auto list = event->paramDescriptorForKeyword(keyDirectObject);
    ASSERT_EQ(list->numberOfItems(), 6);
    std::vector<DescType> types;
    // Apple event lists count from 1, so the loop includes index 6.
    for (long index = 1; index <= 6; ++index)
        types.push_back(list->descriptorAtIndex(index)->descriptorType());
    EXPECT_EQ(types,
        (std::vector<DescType> {
            typeUnicodeText, typeBoolean, typeIEEE64BitFloatingPoint, typeSInt32, typeLongDateTime, typeFileURL }));

    // Unsupported arguments add nothing; without a handler name there is no event.
    auto skipped = QZAppleScript::appleEvent("h", Array { Value(Dictionary {}), Value("x") });
    EXPECT_EQ(skipped->paramDescriptorForKeyword(keyDirectObject)->numberOfItems(), 1);
    EXPECT_FALSE(QZAppleScript::appleEvent(std::nullopt, std::nullopt));
    EXPECT_FALSE(QZAppleScript::appleEvent("", std::nullopt));
}

// Arguments reach the script separately and not as a shell command line, so the text with spaces
// and a semicolon comes back whole on one line. The newline after the last echo is not part of the
// result.
TEST_F(QZAppleScriptRunner, InProcessRunsTheBundleResourceWithSeparateArguments)
{
    // Both spellings find the same resource, so the extension may be left out when running a
    // script.
    for (auto name : { "Echo", "Echo.scpt" }) {
        SCOPED_TRACE(name);
        auto result = run(name, "greet", Array { Value("a b; rm -rf ~"), Value(7), Value(false) });
        ASSERT_TRUE(result);
        ASSERT_TRUE(result->first);
        EXPECT_EQ(result->first->stringValue(), "greet\na b; rm -rf ~\n7\nfalse");
        EXPECT_FALSE(result->second);
    }
    struct Case {
        const char* name;
        std::optional<std::string> handler;
        // Without a code the completion is still expected, but with no error: a missing script or
        // handler name is not reported as one.
        std::optional<long> errorCode;
    } cases[] = {
        { "Missing", "greet", std::nullopt },
        { "Echo", std::nullopt, std::nullopt },
        { "Echo", "", std::nullopt },
        { "Echo", "fail", 3 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.handler.value_or("(none)"));
        auto result = run(c.name, c.handler);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->first);
        EXPECT_EQ(result->second.has_value(), c.errorCode.has_value());
        if (c.errorCode && result->second) {
            // The script's exit status becomes the error code, and its error output, without the
            // newline, becomes the description.
            EXPECT_EQ(result->second->code, *c.errorCode);
            EXPECT_EQ(result->second->localizedDescription, "broken");
        }
    }
}

TEST_F(QZAppleScriptRunner, InstalledCheckUsesTheNameAsGiven)
{
    EXPECT_FALSE(QZAppleScript::scriptFileHasInstalled(""));
    std::filesystem::copy_file(m_bundle->resourcePath() + "/Echo.scpt", scriptsFolder() + "/Echo.scpt");
    EXPECT_TRUE(QZAppleScript::scriptFileHasInstalled("Echo.scpt"));
    // Unlike a run, this check does not add the extension, so a caller has to pass the full file
    // name.
    EXPECT_FALSE(QZAppleScript::scriptFileHasInstalled("Echo"));
    EXPECT_EQ(scriptsFolder(),
        m_home->path("Library/Application Scripts/com.example.scripts").substr(0, scriptsFolder().size()));
}

TEST_F(QZAppleScriptRunner, SandboxedRunInstallsFirstThenRunsTheInstalledCopy)
{
    // This variable is what sends the run down the sandboxed path, where a script must be in the
    // scripts folder before it is run.
    ScopedEnvironment sandbox("APP_SANDBOX_CONTAINER_ID", "com.example.scripts");
    m_presenter->answerAlertWithButton("Install");
    m_presenter->choosePaths({ scriptsFolder() });
    std::optional<Result> result;
    QZAppleScript::executeScript("Echo", "greet", Array { Value("x") }, [&](auto descriptor, auto error) {
        result = Result { descriptor, error };
    });
    clock().runUntilIdle();
    ASSERT_EQ(m_presenter->alerts().size(), 1u);
    EXPECT_EQ(m_presenter->alerts()[0].messageText, "Kind tips");
    EXPECT_EQ(m_presenter->alerts()[0].informativeText, "Install first");
    EXPECT_EQ(m_presenter->alerts()[0].buttons, (std::vector<std::string> { "Install", "Cancel" }));
    ASSERT_EQ(m_presenter->panels().size(), 1u);
    auto& panel = m_presenter->panels()[0];
    // The panel opens at the scripts folder and takes directories only, because a sandboxed
    // application may write there only once the user has picked it.
    EXPECT_EQ(panel.directoryURL->path(), scriptsFolder());
    EXPECT_TRUE(panel.canChooseDirectories);
    EXPECT_FALSE(panel.canChooseFiles);
    EXPECT_EQ(panel.prompt, "Install script");
    EXPECT_TRUE(std::filesystem::exists(scriptsFolder() + "/Echo.scpt"));
    ASSERT_TRUE(result);
    ASSERT_TRUE(result->first);
    EXPECT_EQ(result->first->stringValue(), "greet\nx");

    // Installed now: the next run asks nothing. Without a handler name the run handler runs.
    result.reset();
    QZAppleScript::executeScript("Echo.scpt", std::nullopt, std::nullopt, [&](auto descriptor, auto error) {
        result = Result { descriptor, error };
    });
    clock().runUntilIdle();
    ASSERT_TRUE(result);
    // With no handler the script gets no arguments and its loop prints nothing, yet a descriptor
    // still arrives, unlike the same call outside the sandbox.
    EXPECT_EQ(result->first->stringValue(), "");
    EXPECT_EQ(m_presenter->panels().size(), 1u);
}

// Whether the user declines the alert or closes the panel, the completion is not called, so
// callers cannot count on it for cleanup.
TEST_F(QZAppleScriptRunner, CancelledOrFailedInstallNeverCompletes)
{
    ScopedEnvironment sandbox("APP_SANDBOX_CONTAINER_ID", "com.example.scripts");
    bool completed = false;
    m_presenter->answerAlertWithButton("Cancel");
    QZAppleScript::executeScript("Echo", "greet", std::nullopt, [&](auto, auto) { completed = true; });
    clock().runUntilIdle();

    m_presenter->answerAlertWithButton("Install");
    m_presenter->cancelPanel();
    // Capturing starts after the declined alert, so the text compared below comes from the
    // cancelled panel alone.
    testing::internal::CaptureStdout();
    QZAppleScript::executeScript("Echo", "greet", std::nullopt, [&](auto, auto) { completed = true; });
    clock().runUntilIdle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "User cancel install scripts\n");
    EXPECT_FALSE(completed);
}

TEST_F(QZAppleScriptRunner, PanelInstallReportsEachScript)
{
    // Only the scripts folder is enabled.
    auto delegate = std::make_shared<QZAppleScript>();
    auto panel = NSOpenPanel::openPanel();
    EXPECT_TRUE(delegate->panelShouldEnableURL(*panel, *NSURL::fileURLWithPath(scriptsFolder())));
    // The home folder contains the scripts folder, but being a parent is not enough to be
    // selectable.
    EXPECT_FALSE(delegate->panelShouldEnableURL(*panel, *NSURL::fileURLWithPath(m_home->home())));

    std::vector<bool> outcomes;
    auto install = [&](std::vector<std::string> names) {
        // Each call needs its own queued folder choice, made before the install begins.
        m_presenter->choosePaths({ scriptsFolder() });
        QZAppleScript::beginInstallScripts(names, [&](bool installed) { outcomes.push_back(installed); });
        clock().runUntilIdle();
    };
    install({});
    // An existing copy is replaced; a script missing from the bundle fails, the others still install.
    std::ofstream(scriptsFolder() + "/Echo.scpt") << "old";
    install({ "Missing.scpt", "Echo.scpt" });
    EXPECT_EQ(outcomes, (std::vector<bool> { true, false }));
    // The text written beforehand is three bytes long, so a larger file shows that the bundle's
    // script replaced it, although Missing.scpt came earlier in the list.
    EXPECT_GT(std::filesystem::file_size(scriptsFolder() + "/Echo.scpt"), 3u);

    // An empty list asks nothing and reports false.
    QZAppleScript::installScripts({}, [&](bool installed) { outcomes.push_back(installed); });
    EXPECT_EQ(outcomes.back(), false);
}

}
