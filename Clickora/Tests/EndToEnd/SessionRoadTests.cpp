// The road when the session itself fails: its daemon killed, stopped or robbed of its runtime folder, and
// the application started cold by a click.
#include "EndToEndTest.h"

#include "PlatformPaths.h"
#include "SessionClient.h"
#include "SessionProtocol.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Whether the process is stopped (state T in /proc) or gone.
bool isStopped(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'T');
}

} // namespace

class SessionRoadTest : public EndToEndTest {
protected:
    // Clicks "New File › TXT" on report.txt and waits for the file it makes.
    void makeTextFile(const std::string& name)
    {
        auto clicked = click("items", { "report.txt" }, { "New File", "TXT" });
        ASSERT_TRUE(clicked.ok()) << clicked.error << "\n" << applicationLog();
        ASSERT_TRUE(waitUntil([&] { return fs::exists(documents() + "/" + name); })) << applicationLog();
    }
    // The processes running the executable whose environment points at this test's runtime folder.
    static std::vector<pid_t> processesOf(const std::string& name)
    {
        auto marker = "PLATFORM_RUNTIME_DIR=" + PlatformPaths::runtimeDirectory();
        return processesWhere([&](const std::string& folder, const std::string& executable) {
            if (fs::path(executable).filename() != name)
                return false;
            std::ifstream in(folder + "/environ", std::ios::binary);
            for (std::string variable; std::getline(in, variable, '\0');) {
                if (variable == marker)
                    return true;
            }
            return false;
        });
    }
    std::size_t applications() const { return processesOf("Clickora").size(); }
    std::size_t daemons() const { return processesOf("platform-session").size(); }
};

TEST_F(SessionRoadTest, AColdStartHandsTheClickedURLToTheApplicationBeforeItFinishesLaunching)
{
    makeFile("report.txt");
    answer({ documents() });
    ASSERT_FALSE(applicationPid());
    makeTextFile("Untitled.txt");
    EXPECT_NE(applicationLog().find("1 URL of the launch handed over before launching finished"), std::string::npos)
        << applicationLog();
    EXPECT_EQ(applications(), 1u);
}

TEST_F(SessionRoadTest, TheSessionComesBackWhenItsDaemonDiesOrLosesItsFolder)
{
    makeFile("report.txt");
    answer({ documents() });
    makeTextFile("Untitled.txt");
    auto application = applicationPid();
    ASSERT_TRUE(application);

    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* made;
    } cases[] = {
        { "the daemon is killed", [&] { ASSERT_EQ(::kill(daemonPid(), SIGKILL), 0); }, "Untitled 2.txt" },
        { "the runtime folder is removed",
            [&] {
                fs::remove_all(PlatformPaths::runtimeDirectory());
                // A client that comes now finds the session again rather than starting a second one.
                ASSERT_TRUE(waitUntil([] { return fs::exists(SessionProtocol::socketPath()); }, 15));
            },
            "Untitled 3.txt" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        // The next click is carried out, by the same application, on one session.
        makeTextFile(c.made);
        EXPECT_TRUE(waitUntil([&] { return applicationPid() == application; })) << "the application is known again";
        EXPECT_EQ(applications(), 1u);
        EXPECT_TRUE(waitUntil([&] { return daemons() == 1; })) << daemons() << " daemons";
        // A client that arrives later reaches the same session.
        auto newcomer = SessionClient::connect({ .startDaemon = true });
        ASSERT_TRUE(newcomer);
        EXPECT_EQ(newcomer->request("runningApplications", {}).value.array()->size(), 2u) << "Finder and Clickora";
    }
}

TEST_F(SessionRoadTest, AStoppedDaemonCostsTheMenuNoStallAndAClickReportsThatItWentNowhere)
{
    makeFile("report.txt");
    answer({ documents() });
    makeTextFile("Untitled.txt");
    ASSERT_TRUE(finder().select({ "report.txt" }).ok());

    auto stopped = daemonPid();
    ASSERT_EQ(::kill(stopped, SIGSTOP), 0);
    ASSERT_TRUE(waitUntil([&] { return isStopped(stopped); }));
    auto menu = finder().menu("items");
    EXPECT_TRUE(menu.ok()) << "the menu answers while the session does not: " << menu.error;
    if (auto* elapsed = menu.value.find("elapsedMilliseconds"))
        RecordProperty("menuMillisecondsWhileStopped", std::to_string(elapsed->toDouble().value_or(-1)));
    auto textFiles = [&] {
        auto all = names(documents());
        return std::count_if(all.begin(), all.end(), [](auto& name) { return name.rfind("Untitled", 0) == 0; });
    };
    auto before = textFiles();
    auto clicked = finder().click({ "New File", "TXT" });
    if (clicked.ok()) {
        // On a loaded machine a client may give the stopped daemon up and a new one serve the click: an "ok"
        // then means it was carried out.
        EXPECT_TRUE(waitUntil([&] { return textFiles() > before; })) << "an ok click that did nothing";
    } else {
        EXPECT_NE(clicked.error.find("sessionUnreachable"), std::string::npos) << clicked.error;
    }
    ASSERT_EQ(::kill(stopped, SIGCONT), 0);

    // Once the daemon runs again, so do the clicks.
    ASSERT_TRUE(waitUntil([] {
        auto client = SessionClient::connect({ .startDaemon = false });
        return client && client->request("ping", {}).ok();
    }));
    before = textFiles();
    auto again = click("items", { "report.txt" }, { "New File", "TXT" });
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_TRUE(waitUntil([&] { return textFiles() > before; })) << applicationLog();
}
