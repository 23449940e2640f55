/*
 * Runs a session daemon as a child process of the test. The constructor spawns it and polls until
 * a ping is answered with the child's own pid; stop asks it to shut down, falls back on signals,
 * and reaps it. A positive m_pid means there is a child still to be stopped.
 */
#include "SessionDaemon.h"

#include "PlatformPaths.h"
#include "SessionClient.h"
#include "SessionProtocol.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

bool waitForExit(pid_t pid, int& status, double seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // With WNOHANG, waitpid returns 0 while the child still runs, so only a match with the pid
        // means that it ended and that status is filled in.
        if (waitpid(pid, &status, WNOHANG) == pid)
            return true;
        // Polling no descriptors is simply a sleep of 5 milliseconds.
        poll(nullptr, 0, 5);
    }
    return false;
}

} // namespace

SessionDaemon::SessionDaemon()
{
    // The folder must exist before the spawn, since opening the log in it creates the file but not
    // its parent folders.
    PlatformPaths::createDirectories(PlatformPaths::runtimeDirectory(), 0700);
    auto path = SessionClient::daemonPath();
    auto logPath = PlatformPaths::runtimeDirectory() + "/platform-session.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    char* arguments[] = { path.data(), nullptr };
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return;
    m_pid = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        auto client = SessionClient::connect({ .startDaemon = false });
        // Another daemon may already serve this folder and answer the ping; comparing pids makes
        // sure that the answer comes from our child.
        if (client && client->request("ping", {}).value.toInt64() == m_pid)
            return;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1; // it did not start (another instance serves the folder, say)
            return;
        }
        poll(nullptr, 0, 5);
    }
    stop();
}

SessionDaemon::~SessionDaemon() { stop(); }

bool SessionDaemon::stop()
{
    if (m_pid <= 0)
        return false;
    auto pid = m_pid;
    // Cleared before anything else, so the destructor does nothing after an explicit stop and
    // never signals a pid that was already reaped.
    m_pid = -1;
    // Only our own daemon is asked to shut down; one that is not answering gets SIGTERM.
    auto client = SessionClient::connect({ .startDaemon = false, .requestTimeout = 5 });
    if (client && client->request("ping", {}).value.toInt64() == pid)
        client->request("shutdown", {});
    else
        kill(pid, SIGTERM);
    int status = 0;
    if (!waitForExit(pid, status, 10)) {
        kill(pid, SIGKILL);
        // Waits without a limit, since SIGKILL cannot be caught, and leaves no zombie behind.
        waitpid(pid, &status, 0);
        return false;
    }
    // A child ended by a signal fails WIFEXITED, and a socket file left behind also makes the
    // result false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && access(SessionProtocol::socketPath().c_str(), F_OK) != 0;
}

std::string SessionDaemon::log() const
{
    std::ifstream in(PlatformPaths::runtimeDirectory() + "/platform-session.log");
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}
