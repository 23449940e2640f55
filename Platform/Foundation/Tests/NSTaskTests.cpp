#include "NSTask.h"
#include "TemporaryDirectory.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string text(const Data& data) { return std::string(data.begin(), data.end()); }

NSTaskRunResult shell(const std::string& script, NSTaskRunOptions options = {})
{
    options.launchPath = "/bin/sh";
    options.arguments = { "-c", script };
    return NSTask::runAndCollect(options);
}

std::string writeTool(const TemporaryDirectory& folder, const std::string& name, const std::string& body)
{
    auto path = folder.writeFile("tools/" + name, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
}

} // namespace

TEST(NSTask, CollectsMegabytesOnBothStreamsWithoutDeadlock)
{
    // The child fills standard output first and then standard error: a reader that drained one stream to its
    // end before the other would wait forever on a child blocked on the full second pipe.
    auto result = shell("head -c 8388608 /dev/zero | tr '\\0' o; head -c 8388608 /dev/zero | tr '\\0' e >&2; exit 7");
    ASSERT_TRUE(result.launched);
    EXPECT_EQ(result.standardOutput.size(), 8388608u);
    EXPECT_EQ(result.standardError.size(), 8388608u);
    EXPECT_EQ(result.standardOutput.front(), 'o');
    EXPECT_EQ(result.standardError.back(), 'e');
    EXPECT_EQ(result.terminationStatus, 7);
}

TEST(NSTask, ReportsExitStatusesAndSignals)
{
    struct Case {
        const char* script;
        int status;
        NSTaskTerminationReason reason;
    } cases[] = {
        { "exit 0", 0, NSTaskTerminationReason::Exit },
        { "exit 3", 3, NSTaskTerminationReason::Exit },
        { "exit 255", 255, NSTaskTerminationReason::Exit },
        { "kill -TERM $$", 15, NSTaskTerminationReason::UncaughtSignal },
        { "kill -KILL $$", 9, NSTaskTerminationReason::UncaughtSignal },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto result = shell(c.script);
        ASSERT_TRUE(result.launched);
        EXPECT_EQ(result.terminationStatus, c.status);
        EXPECT_EQ(result.terminationReason, c.reason);
    }
}

TEST(NSTask, LaunchFailureIsReportedNotRun)
{
    auto result = NSTask::runAndCollect({ .launchPath = "/no/such/tool", .arguments = { "x" } });
    EXPECT_FALSE(result.launched);
    EXPECT_EQ(result.error.code, ENOENT);

    NSTask task;
    NSError error;
    EXPECT_FALSE(task.run(&error));
    EXPECT_EQ(error.code, ENOENT);
    task.setLaunchPath("/bin/true");
    ASSERT_TRUE(task.run(&error));
    EXPECT_FALSE(task.run(&error)); // a task runs once
    task.waitUntilExit();
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.terminationStatus(), 0);
}

TEST(NSTask, FeedsInputAndCombinesOutputInOrder)
{
    Data input(3 * 1024 * 1024);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<std::uint8_t>(i % 251);
    auto echoed = NSTask::runAndCollect({ .launchPath = "/bin/cat", .standardInput = input });
    EXPECT_EQ(echoed.standardOutput, input);

    // A child that never reads its input must not hang or kill us with SIGPIPE.
    auto ignoring = shell("exec 0<&-; echo done", { .standardInput = input });
    EXPECT_EQ(text(ignoring.standardOutput), "done\n");

    auto combined = shell("echo out; echo err >&2; echo out2", { .combineOutput = true });
    EXPECT_EQ(text(combined.standardOutput), "out\nerr\nout2\n");
    EXPECT_TRUE(combined.standardError.empty());
}

TEST(NSTask, PassesEnvironmentDirectoryAndArgumentsVerbatim)
{
    TemporaryDirectory folder;
    auto result = NSTask::runAndCollect({ .launchPath = "/bin/sh",
        .arguments = { "-c", "pwd; printf '%s|' \"$GREETING\" \"$1\"", "zero", "a b'c\"$(x)" },
        .environment = std::map<std::string, std::string> { { "GREETING", "hi there" }, { "PATH", "/usr/bin:/bin" } },
        .currentDirectoryPath = folder.path() });
    EXPECT_EQ(text(result.standardOutput), folder.path() + "\nhi there|a b'c\"$(x)|");
}

TEST(NSTask, ChildInheritsNoOtherDescriptors)
{
    int leaked[2];
    ASSERT_EQ(pipe(leaked), 0); // deliberately without close-on-exec
    ASSERT_EQ(dup2(leaked[1], 100), 100);
    auto result = shell("ls /proc/self/fd");
    close(leaked[0]);
    close(leaked[1]);
    close(100);
    // 0, 1, 2 and the descriptor ls opens for the folder it lists.
    EXPECT_EQ(text(result.standardOutput), "0\n1\n2\n3\n");
}

TEST(NSTask, MacToolPathsRunTheStandInsAndTheyComeFirstOnPath)
{
    TemporaryDirectory folder;
    writeTool(folder, "open", "echo stand-in open \"$@\"");
    writeTool(folder, "sh", "echo fake shell");
    ScopedEnvironment tools("PLATFORM_TOOLS_DIR", (folder / "tools").c_str());

    auto direct = NSTask::runAndCollect({ .launchPath = "/usr/bin/open", .arguments = { "-n", "/x y" } });
    EXPECT_EQ(text(direct.standardOutput), "stand-in open -n /x y\n");
    auto viaPath = shell("open -b com.apple.finder");
    EXPECT_EQ(text(viaPath.standardOutput), "stand-in open -b com.apple.finder\n");
    EXPECT_EQ(NSTask::resolvedLaunchPath("/bin/sh"), "/bin/sh");
    EXPECT_EQ(NSTask::resolvedLaunchPath("/usr/bin/codesign"), "/usr/bin/codesign"); // no stand-in
    EXPECT_EQ(NSTask::resolvedLaunchPath("/opt/open"), "/opt/open");
}

TEST(NSTask, StreamsToFilesAndPipes)
{
    TemporaryDirectory folder;
    auto input = folder.writeFile("in.txt", "from a file\n");
    auto pipe = NSPipe::pipe();
    NSTask task;
    task.setLaunchPath("/bin/sh");
    task.setArguments({ "-c", "cat; echo to-error >&2" });
    task.setStandardInput(NSTaskStream::file(input));
    task.setStandardOutput(NSTaskStream::toPipe(pipe));
    task.setStandardError(NSTaskStream::file(folder / "err.txt"));
    ASSERT_TRUE(task.launch());
    EXPECT_EQ(text(pipe->readDataToEndOfFile()), "from a file\n");
    task.waitUntilExit();
    EXPECT_EQ(task.terminationReason(), NSTaskTerminationReason::Exit);
    std::ifstream err(folder / "err.txt");
    std::string line;
    std::getline(err, line);
    EXPECT_EQ(line, "to-error");

    NSTask missingInput;
    missingInput.setLaunchPath("/bin/cat");
    missingInput.setStandardInput(NSTaskStream::file(folder / "missing"));
    NSError error;
    EXPECT_FALSE(missingInput.run(&error));
    EXPECT_EQ(error.code, ENOENT);
}
