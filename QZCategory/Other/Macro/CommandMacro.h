#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Handing work to other programs: addresses, files, command lines and programs, and a relaunch. All run on
// the caller's thread; the command runners block until the child has exited. Every report goes to QZLog.

// Starts a new instance of the main bundle ("/usr/bin/open -n <bundle>") without waiting, then ends this one.
void RestartApp();
// What RestartApp calls to end the application (the application object installs its terminate); by default
// the process exits.
void SetRestartAppTerminator(std::function<void()>);
// The address was handed to the workspace and it reported success.
bool OpenUrl(const std::string& address);
// "/usr/bin/open <path>" exited with status 0.
bool OpenFilePath(const std::string& path);
// "/bin/bash -c <command> [argus...]": the trimmed standard output on success, none on failure. Paths in the
// command must be quoted by the caller (String::shellFilePath).
std::optional<std::string> ExecuteCMD(
    const std::string& command, const std::optional<std::vector<std::string>>& argus = std::nullopt);
// Runs the program directly with exactly the arguments; as ExecuteCMD.
std::optional<std::string> ExecuteCustomCMD(const std::string& program, const std::vector<std::string>& argus);
