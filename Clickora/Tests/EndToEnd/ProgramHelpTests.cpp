// Every program and script of the tree answers --help with its usage and does nothing else.
#include "NSTask.h"
#include "PlatformPaths.h"
#include "SessionProtocol.h"
#include "TemporaryDirectory.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Joins the comma-separated paths set at build time with the scripts found in the source tree, so
// a new executable script is covered without being listed anywhere.
std::vector<std::string> programs()
{
    std::vector<std::string> list;
    std::stringstream paths(CLICKORA_HELP_PROGRAMS);
    for (std::string path; std::getline(paths, path, ',');)
        list.push_back(path);
    // Every script: an executable file of scripts/ that starts with "#!", and the CI entry point.
    std::vector<std::string> scripts { std::string(CLICKORA_SOURCE_DIR) + "/.ci/run" };
    for (auto& entry : fs::directory_iterator(std::string(CLICKORA_SOURCE_DIR) + "/scripts")) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Zeroed, so an entry too short or impossible to read fails the "#!" comparison.
        char start[2] {};
        in.read(start, 2);
        if (entry.is_regular_file() && access(entry.path().c_str(), X_OK) == 0 && start[0] == '#' && start[1] == '!')
            scripts.push_back(entry.path().string());
    }
    // Directory iteration has no fixed order; sorting keeps the order of the scripts the same
    // between runs.
    std::sort(scripts.begin(), scripts.end());
    list.insert(list.end(), scripts.begin(), scripts.end());
    return list;
}

// A file that cannot be opened gives an empty string, which the usage check below reports as
// missing output.
std::string contentsOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ProgramHelp, EveryProgramAnswersHelpWithItsUsageAndDoesNothingElse)
{
    for (auto& program : programs()) {
        SCOPED_TRACE(program);
        // Home and folders are made anew for each program, so what one leaves behind cannot fail
        // the next.
        ScopedPlatformHome home;
        TemporaryDirectory workingDirectory;
        // Kept apart from the working folder, which must still be empty at the end.
        TemporaryDirectory outputs;
        auto task = makeObject<NSTask>();
        task->setLaunchPath(program);
        task->setArguments({ "--help" });
        task->setCurrentDirectoryPath(workingDirectory.path());
        // A program that reads its input gets end of file at once instead of waiting for the
        // deadline.
        task->setStandardInput(NSTaskStream::nullDevice());
        task->setStandardOutput(NSTaskStream::file(outputs / "stdout"));
        task->setStandardError(NSTaskStream::file(outputs / "stderr"));
        ASSERT_TRUE(task->run());
        // A program that takes --help for something else (runs a daemon, say) is stopped.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (task->isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Noted before the kill, since afterwards the task has ended either way and the timeout
        // would go unreported.
        bool ended = !task->isRunning();
        if (!ended) {
            ::kill(task->processIdentifier(), SIGKILL);
            // The exit reason and status read below are settled only once the killed process has
            // been waited for.
            task->waitUntilExit();
        }
        EXPECT_TRUE(ended) << "still running after --help";
        EXPECT_EQ(task->terminationReason(), NSTaskTerminationReason::Exit);
        EXPECT_EQ(task->terminationStatus(), 0) << contentsOf(outputs / "stderr");
        auto usage = contentsOf(outputs / "stdout");
        EXPECT_FALSE(usage.empty()) << "no usage on standard output";
        // Leaving out the first letter accepts both "Usage:" and "usage:". Scripts need only print
        // something.
        if (program.find("/scripts/") == std::string::npos && program.find("/.ci/") == std::string::npos)
            EXPECT_NE(usage.find("sage:"), std::string::npos) << usage;
        EXPECT_TRUE(fs::is_empty(workingDirectory.path())) << "wrote into the working folder";
        EXPECT_FALSE(fs::exists(SessionProtocol::socketPath())) << "started a session";
    }
}

} // namespace
