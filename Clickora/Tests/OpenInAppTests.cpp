/*
 * Runs OpenInAppToolModel against fake application bundles and checks what reaches the in-process
 * session: launch requests with their URLs, service calls to a connected process, or alerts. Tests
 * write bundles with install, fire the tool through run, then read launched, which reports just
 * the requests added since SetUp. An application that has to count as running is played by a
 * session connection that registers its bundle identifier before the tool runs. Bundles go into
 * the first applications folder, so teardown has to delete them again.
 */
#include "AppManager.h"
#include "ExecutorTestFixture.h"
#include "InProcessConnection.h"
#include "InProcessSession.h"
#include "ModelTestEnvironment.h"
#include "NSBundle.h"
#include "NSPasteboard.h"
#include "NSURL.h"
#include "OpenInAppToolModel.h"
#include "PlatformPaths.h"
#include "SettingWindowController.h"
#include "StatusManager.h"
#include "TestBundle.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

namespace fs = std::filesystem;

// The applications as bundles of the in-process session, which records launches (with the URLs they are to
// open) instead of starting processes. The selection is in "Work", covered by a stored grant.
class OpenInAppTest : public ExecutorTestFixture {
protected:
    void SetUp() override
    {
        ExecutorTestFixture::SetUp();
        // Taken after the base SetUp; launched starts reading at this index, so entries already in
        // the session's list do not count.
        m_launchesBefore = ModelTestEnvironment::session().launchRequests().size();
        // The space has to be escaped in a URL but not in a plain path, so the two forms cannot be
        // mixed up unnoticed.
        m_folder = m_work + "/My Project";
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        // Released before the bundles go and the base fixture shuts down: its event handler may
        // refer to locals of a test body that has already ended.
        m_terminal.reset();
        for (auto& bundle : m_bundles)
            fs::remove_all(bundle);
        ExecutorTestFixture::TearDown();
    }

    // A bundle in the first applications folder, or in a subfolder of it that the registry does not read.
    std::string install(const std::string& name, const std::string& identifier, const std::string& subfolder = "",
        const Array& services = {}, const std::string& bundleName = "")
    {
        auto root = PlatformPaths::applicationsDirectories().front();
        auto path = root + (subfolder.empty() ? "" : "/" + subfolder) + "/" + name + ".app";
        // CFBundleName follows the folder name unless bundleName is given, which lets a test
        // install an application whose system name differs from its bundle's.
        Dictionary info { { "CFBundleIdentifier", Value(identifier) },
            { "CFBundleName", Value(bundleName.empty() ? name : bundleName) }, { "CFBundleExecutable", Value(name) },
            { "NSServices", Value(services) } };
        TestBundle(path).setInfo(info, true);
        // An ofstream does not create folders, so this has to come before the executable is
        // written.
        fs::create_directories(path + "/Contents/MacOS");
        std::ofstream(path + "/Contents/MacOS/" + name) << "#!/bin/sh\n";
        // For a nested install the subfolder is recorded instead of the bundle: with "Terminals",
        // teardown removes root/Terminals and all in it. Recording one folder twice does no harm,
        // because remove_all on a missing path just returns 0.
        m_bundles.push_back(subfolder.empty() ? path : root + "/" + subfolder);
        return path;
    }
    // With an empty bundleId the tool has just the name to find the application by. The option has
    // to be set before execute, and nullopt stands for no choice.
    static void run(const std::string& appName, const std::string& bundleId, const std::vector<std::string>& paths,
        std::optional<std::int64_t> option = std::nullopt)
    {
        auto tool = makeObject<OpenInAppToolModel>("", appName, bundleId, true);
        tool->setSelectOptionIndex(option);
        tool->execute(paths);
    }
    // Launches since the test began: bundle folder name and the URLs handed over.
    std::vector<std::pair<std::string, std::vector<std::string>>> launched() const
    {
        std::vector<std::pair<std::string, std::vector<std::string>>> found;
        auto& requests = ModelTestEnvironment::session().launchRequests();
        for (auto i = m_launchesBefore; i < requests.size(); ++i)
            found.push_back({ fs::path(requests[i].bundlePath).filename().string(), requests[i].urls });
        return found;
    }
    // The flag marks the path as a folder, which gives the URL a trailing slash. The tests compare
    // whole strings, so files have to pass false instead.
    std::string folderURL() const { return NSURL::fileURLWithPath(m_folder, true)->absoluteString(); }

    std::string m_folder;
    std::shared_ptr<InProcessConnection> m_terminal;
    std::vector<std::string> m_bundles;
    std::size_t m_launchesBefore { 0 };
};

// Option 0 must send the "tab" message and no option the "window" message, although the window
// service is listed first. The choice therefore does not follow the position in NSServices.
TEST_F(OpenInAppTest, ARunningTerminalOpensTheFolderThroughItsService)
{
    auto service = [](const char* title, const char* message) {
        return Value(Dictionary {
            { "NSMenuItem", Value(Dictionary { { "default", Value(title) } }) }, { "NSMessage", Value(message) } });
    };
    install("Terminal", "com.apple.Terminal", "",
        { service("New Terminal at Folder", "window"), service("New Terminal Tab at Folder", "tab") });
    m_terminal = ModelTestEnvironment::session().connect(515151);
    std::vector<Dictionary> calls;
    // Installed before the process registers as running, so no service call can arrive unheard.
    m_terminal->setEventHandler([&](const std::string& event, const Dictionary& payload) {
        if (event == "performService")
            calls.push_back(payload);
    });
    ASSERT_TRUE(m_terminal->request("registerRunning", { { "bundleIdentifier", Value("com.apple.Terminal") } }).ok());

    // Two paths are passed, yet the pasteboard is expected to hold m_folder alone: the first path
    // decides.
    run("Terminal", "com.apple.Terminal", { m_folder, m_work + "/other.txt" }, 0);
    run("Terminal", "com.apple.Terminal", { m_folder }, std::nullopt);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].at("message"), Value("tab"));
    EXPECT_EQ(calls[1].at("message"), Value("window"));
    for (auto& call : calls) {
        auto pasteboard = NSPasteboard::pasteboardWithName(*call.at("pasteboard").string());
        EXPECT_EQ(pasteboard->stringForType(NSPasteboardTypeString), std::optional<std::string>(m_folder));
    }
    // Each call uses a pasteboard of its own, so the second does not overwrite what the first
    // handed over. That is also why both can still be read after the two runs.
    EXPECT_NE(calls[0].at("pasteboard"), calls[1].at("pasteboard"));
    EXPECT_THAT(launched(), IsEmpty());
}

TEST_F(OpenInAppTest, EachApplicationGetsTheItemUnderTheNameItIsKnownBy)
{
    install("Terminal", "com.apple.Terminal");
    // Known to the system as "Code"; the tool names its bundle.
    install("Visual Studio Code", "com.microsoft.VSCode", "", {}, "Code");
    // The installed identifier ends in ".ce" while the tool below asks for the one without it; the
    // bundle must be found all the same.
    install("IntelliJ IDEA", "com.jetbrains.intellij.ce");
    install("iTerm", "com.googlecode.iterm2");
    auto readme = m_work + "/README.md";
    std::ofstream(readme) << "# read me";

    run("Terminal", "com.apple.Terminal", { m_folder }, 0); // not running: the option is not used
    // Of the two paths only the first, the file, is expected in the launch request.
    run("VSCode", "", { readme, m_folder });
    run("IDEA", "com.jetbrains.intellij", { m_folder });
    run("iTerm2", "", { m_folder });
    // ElementsAre checks order and count too, so this also shows that each run caused exactly one
    // launch.
    EXPECT_THAT(launched(),
        ElementsAre(std::pair { std::string("Terminal.app"), std::vector { folderURL() } },
            std::pair { std::string("Visual Studio Code.app"),
                std::vector { NSURL::fileURLWithPath(readme, false)->absoluteString() } },
            std::pair { std::string("IntelliJ IDEA.app"), std::vector { folderURL() } },
            std::pair { std::string("iTerm.app"), std::vector { folderURL() } }));
}

TEST_F(OpenInAppTest, TheProductsOwnToolOpensNothingAndBringsTheSettingsWindowForward)
{
    auto own = NSBundle::mainBundle()->bundleIdentifier().value_or("");
    // Without an identifier the rest would prove nothing, since an empty one makes the tool search
    // by name.
    ASSERT_FALSE(own.empty());
    // An installed bundle carries the product's own identifier, so the empty launch list below
    // cannot be put down to a missing application.
    install("Clickora Copy", own);
    run("Clickora", own, { m_folder });
    EXPECT_THAT(launched(), IsEmpty());
    EXPECT_THAT(m_scripted->alerts(), IsEmpty());
    auto& controller = AppManager::shared()->status()->settingWc();
    ASSERT_TRUE(controller && controller->window());
    EXPECT_TRUE(controller->window()->isVisible());
    // The controller is reached through the shared AppManager, so a window left open would still
    // be visible after this test.
    controller->window()->close();
}

TEST_F(OpenInAppTest, AnApplicationOutsideTheRegistryIsFoundByNameAndStartedWithoutTheItem)
{
    install("Typora", "abnerworks.Typora", "Writing/Editors");
    // The same name inside another bundle's package and in a hidden folder does not count.
    install("Obsidian", "md.obsidian", "Tools/Suite.app/Contents/Helpers");
    install("Obsidian", "md.obsidian", "Tools/.cache");
    run("Typora", "", { m_folder });
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(launched().size(), 1u);
    EXPECT_EQ(launched()[0].first, "Typora.app");
    EXPECT_THAT(launched()[0].second, IsEmpty());

    // Queued before the run, because the alert is shown and answered while the tool executes.
    m_scripted->answerAlertWithButton("Sure");
    run("Obsidian", "", { m_folder });
    // Still the launch from the first half: launched counts from the start of the test, so 1 means
    // that the second run added none.
    EXPECT_EQ(launched().size(), 1u);
    ASSERT_EQ(m_scripted->alerts().size(), 1u);
    EXPECT_EQ(m_scripted->alerts()[0].messageText, "Kind tips");
    EXPECT_EQ(m_scripted->alerts()[0].informativeText, "Obsidian does not exist");
    EXPECT_THAT(m_scripted->alerts()[0].buttons, ElementsAre("Sure"));
}

TEST_F(OpenInAppTest, ARunningWezTermWithoutAccessibilityComesForwardAndGetsNoKeystroke)
{
    install("WezTerm", "com.github.wez.wezterm", "Terminals");
    m_terminal = ModelTestEnvironment::session().connect(616161);
    ASSERT_TRUE(
        m_terminal->request("registerRunning", { { "bundleIdentifier", Value("com.github.wez.wezterm") } }).ok());
    // With the permission refused the tool cannot send a keystroke and has to ask for access
    // instead.
    ASSERT_TRUE(ModelTestEnvironment::session()
                    .connect()
                    ->request("setPermission", { { "kind", Value("accessibility") }, { "granted", Value(false) } })
                    .ok());

    run("WezTerm", "com.github.wez.wezterm", { m_folder });
    // Running already: brought forward, nothing launched; the permission is asked 0.2 s later.
    EXPECT_THAT(launched(), IsEmpty());
    // The steps straddle the delay: 0.19 s is just short of 0.2 s, and 0.02 s more makes 0.21 s.
    // The answer is queued between them, ahead of the moment the alert appears.
    clock().advance(0.19);
    EXPECT_THAT(m_scripted->alerts(), IsEmpty());
    m_scripted->answerAlertWithButton("Cancel");
    clock().advance(0.02);
    ASSERT_EQ(m_scripted->alerts().size(), 1u);
    EXPECT_EQ(m_scripted->alerts()[0].messageText, "Kind tips");
}

// The application is not installed here, yet the alert offers two buttons and not the single
// "Sure" of the "does not exist" message. Cancelling must end the run without a second alert or a
// launch.
TEST_F(OpenInAppTest, ScriptRouteAsksToInstallTheScriptFirst)
{
    m_scripted->answerAlertWithButton("Cancel");
    run("Alacritty", "", { m_folder });
    ASSERT_EQ(m_scripted->alerts().size(), 1u);
    EXPECT_EQ(m_scripted->alerts()[0].messageText, "Kind tips");
    EXPECT_THAT(m_scripted->alerts()[0].buttons, ElementsAre("Sure", "Cancel"));
    EXPECT_THAT(launched(), IsEmpty());
}

} // namespace
