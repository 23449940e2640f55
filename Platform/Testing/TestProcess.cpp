/*
 * Helps a test run its own executable as a second process and join a daemon that is already
 * running.
 */
#include "TestProcess.h"

#include "NSTask.h"
#include "Session.h"
#include "SocketSessionConnection.h"
#include "TemporaryDirectory.h"

#include <filesystem>

namespace TestProcess {

bool startSelf(NSTask& task, const std::string& roleVariable, const std::string& testName)
{
    // Set in this process just until the function returns, then restored, so later children do not
    // take on the role.
    ScopedEnvironment variable(roleVariable, "1");
    // Resolves the link here, because in another process /proc/self would mean that process.
    task.setExecutableURL(std::filesystem::read_symlink("/proc/self/exe").string());
    task.setArguments({ "--gtest_filter=" + testName });
    task.setStandardOutput(NSTaskStream::nullDevice());
    return task.run();
}

bool joinDaemon()
{
    auto connection = SocketSessionConnection::connect({ .startDaemon = false });
    if (!connection)
        return false;
    Session::setCurrent(connection);
    return true;
}

} // namespace TestProcess
