#pragma once

#include "NSError.h"
#include "NSObject.h"
#include "NSPipe.h"
#include "Value.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// Where one standard stream of a child goes: inherited from this process, the null device, a pipe or a
// file (read for input; created or truncated for output).
struct NSTaskStream {
    enum class Kind { Inherited, Null, Pipe, File };
    Kind kind { Kind::Inherited };
    std::shared_ptr<NSPipe> pipe;
    std::string path;

    static NSTaskStream inherited() { return {}; }
    static NSTaskStream nullDevice() { return { Kind::Null, nullptr, {} }; }
    static NSTaskStream toPipe(std::shared_ptr<NSPipe> pipe) { return { Kind::Pipe, std::move(pipe), {} }; }
    static NSTaskStream file(std::string path) { return { Kind::File, nullptr, std::move(path) }; }
};

enum class NSTaskTerminationReason { Exit = 1, UncaughtSignal = 2 };

// What NSTask::runAndCollect asks for.
struct NSTaskRunOptions {
    std::string launchPath {};
    std::vector<std::string> arguments {};
    std::optional<std::map<std::string, std::string>> environment {}; // nullopt: this process's environment
    std::string currentDirectoryPath {}; // empty: this process's
    Data standardInput {}; // written to the child, then its input is closed
    bool combineOutput { false }; // standard error into the same collected bytes as standard output
};

struct NSTaskRunResult {
    bool launched { false };
    NSError error; // why the launch failed
    Data standardOutput;
    Data standardError; // empty with combineOutput
    int terminationStatus { 0 };
    NSTaskTerminationReason terminationReason { NSTaskTerminationReason::Exit };
};

// One child process, started with posix_spawn. Every descriptor but the three standard streams is closed
// in the child. For every child the folder in PLATFORM_TOOLS_DIR (the stand-ins of the macOS command-line
// tools) goes first on PATH, and an absolute macOS tool path ("/usr/bin/open") runs the stand-in of that name
// when one exists there; "/bin/bash" and "/bin/sh" are always the real shells. Used from one thread; a task
// dropped while its child runs has the child reaped in the background.
class NSTask : public NSObject {
public:
    NSTask() = default;
    ~NSTask() override;

    const std::string& launchPath() const { return m_launchPath; }
    void setLaunchPath(std::string path) { m_launchPath = std::move(path); }
    // The executable's file path (the platform's executableURL).
    const std::string& executableURL() const { return m_launchPath; }
    void setExecutableURL(std::string path) { m_launchPath = std::move(path); }
    const std::vector<std::string>& arguments() const { return m_arguments; }
    void setArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    const std::optional<std::map<std::string, std::string>>& environment() const { return m_environment; }
    void setEnvironment(std::optional<std::map<std::string, std::string>> environment)
    {
        m_environment = std::move(environment);
    }
    const std::string& currentDirectoryPath() const { return m_currentDirectoryPath; }
    void setCurrentDirectoryPath(std::string path) { m_currentDirectoryPath = std::move(path); }
    void setStandardInput(NSTaskStream stream) { m_streams[0] = std::move(stream); }
    void setStandardOutput(NSTaskStream stream) { m_streams[1] = std::move(stream); }
    void setStandardError(NSTaskStream stream) { m_streams[2] = std::move(stream); }

    // Starts the child; false with the reason in `error` when it cannot be started. A task runs once.
    bool run(NSError* error = nullptr);
    bool launch() { return run(nullptr); }
    void waitUntilExit();
    bool isRunning();
    int processIdentifier() const { return m_pid; }
    // The exit status, or the signal number for UncaughtSignal; 0 before the child ended.
    int terminationStatus() const { return m_terminationStatus; }
    NSTaskTerminationReason terminationReason() const { return m_terminationReason; }

    // Runs a child to its end, collecting standard output and standard error concurrently (a child that
    // writes megabytes to both cannot block on a full pipe) while feeding it the given input.
    static NSTaskRunResult runAndCollect(const NSTaskRunOptions& options);

    // The executable that runs for a launch path: the stand-in of a macOS tool path when one exists.
    static std::string resolvedLaunchPath(const std::string& launchPath);

private:
    void recordStatus(int status);

    std::string m_launchPath;
    std::vector<std::string> m_arguments;
    std::optional<std::map<std::string, std::string>> m_environment;
    std::string m_currentDirectoryPath;
    NSTaskStream m_streams[3];
    int m_pid { 0 };
    bool m_started { false };
    bool m_reaped { false };
    int m_terminationStatus { 0 };
    NSTaskTerminationReason m_terminationReason { NSTaskTerminationReason::Exit };
};
