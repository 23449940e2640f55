#include "FinderDriver.h"

#include "NSJSONSerialization.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// A result without a "paths" array gives an empty list, so callers cannot tell a missing list from
// an empty one. An element with no string form becomes an empty string and keeps its place.
std::vector<std::string> paths(const Value& result)
{
    std::vector<std::string> list;
    if (auto* found = result.find("paths"); found && found->array()) {
        for (auto& path : *found->array())
            list.push_back(path.toString().value_or(""));
    }
    return list;
}

} // namespace

FinderDriver::FinderDriver(Options options)
    : m_options(std::move(options))
{
    // One socket for the child's standard input and output, so a write to a Finder that has gone fails
    // instead of raising SIGPIPE in the test.
    int ends[2];
    // Both ends close on exec, but the copies that adddup2 makes on descriptors 0 and 1 do not, so
    // the child keeps only those two. If no pair can be made, m_pid stays -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    std::vector<std::string> arguments { finderPath(), "--json" };
    if (!m_options.applicationPath.empty())
        arguments.insert(arguments.end(), { "--app", m_options.applicationPath });
    if (!m_options.pluginPath.empty())
        arguments.insert(arguments.end(), { "--plugin", m_options.pluginPath });
    // These pointers lead into the strings of `arguments`, which must therefore stay unchanged and
    // alive until posix_spawn has returned.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno. The child's end is closed
    // here afterwards in either case; while the parent held it open, recv() would not see the end
    // of the stream when the child exits.
    int status = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    m_socket = ends[0];
    if (status == 0)
        m_pid = pid;
}

FinderDriver::~FinderDriver()
{
    // quit() still sends over the socket, so it has to come before the close.
    if (m_pid > 0)
        quit();
    if (m_socket >= 0)
        ::close(m_socket);
}

std::string FinderDriver::finderPath()
{
    // A variable that is set but empty counts as unset.
    if (auto* path = std::getenv("PLATFORM_FINDER"); path && *path)
        return path;
    return PLATFORM_FINDER_PATH;
}

std::string FinderDriver::quoted(const std::string& word)
{
    std::string result = "'";
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : word)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

bool FinderDriver::readLine(std::string& line)
{
    // The deadline is fixed once, so a reply arriving in small pieces does not extend the timeout.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(m_options.timeout);
    for (;;) {
        // The buffer is searched before waiting, because an earlier recv() may already have
        // brought a whole line. The newline is removed but not returned.
        auto newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            line = m_buffer.substr(0, newline);
            m_buffer.erase(0, newline + 1);
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd poller { m_socket, POLLIN, 0 };
        int ready = ::poll(&poller, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        char chunk[65536];
        auto count = ::recv(m_socket, chunk, sizeof(chunk), 0);
        // Zero means that the other side has closed the stream; an unfinished line stays in
        // m_buffer.
        if (count <= 0)
            return false;
        m_buffer.append(chunk, static_cast<std::size_t>(count));
    }
}

SessionResult FinderDriver::command(const std::string& line)
{
    if (m_pid <= 0)
        return SessionResult::failure("finderGone");
    auto text = line + "\n";
    std::size_t written = 0;
    // send() may take only part of the text, so the loop goes on from the first unsent byte.
    while (written < text.size()) {
        auto count = ::send(m_socket, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return SessionResult::failure("finderGone");
        written += static_cast<std::size_t>(count);
    }
    std::string reply;
    // waitpid() gives the pid only if the child has ended, and 0 while it still runs but has not
    // answered. Finding it ended also reaps it, so a later quit() gets -1 from its own waitpid()
    // and returns false.
    if (!readLine(reply))
        return SessionResult::failure(::waitpid(m_pid, nullptr, WNOHANG) == m_pid ? "finderGone" : "timedOut");
    auto parsed = NSJSONSerialization::JSONObjectWithString(reply);
    if (!parsed || !parsed->dictionary())
        return SessionResult::failure("unreadable reply: " + reply);
    // A reply without "ok" counts as a failure; one without an "error" string gets the text
    // "failed".
    auto* ok = parsed->find("ok");
    if (!ok || !ok->toBool().value_or(false)) {
        auto* error = parsed->find("error");
        return SessionResult::failure(error && error->string() ? *error->string() : "failed");
    }
    auto* result = parsed->find("result");
    return { result ? *result : Value(), {} };
}

SessionResult FinderDriver::open(const std::string& folder) { return command("open " + quoted(folder)); }

SessionResult FinderDriver::select(const std::vector<std::string>& items)
{
    std::string line = "select";
    for (auto& item : items)
        line += " " + quoted(item);
    return command(line);
}

SessionResult FinderDriver::menu(const std::string& kind) { return command("menu " + kind); }

SessionResult FinderDriver::click(const std::vector<std::string>& titles)
{
    std::string line = "click";
    // The titles are joined unquoted: "File" and "New" give "click File › New".
    for (std::size_t i = 0; i < titles.size(); ++i)
        line += (i ? " \u203a " : " ") + titles[i];
    return command(line);
}

SessionResult FinderDriver::performService(const std::string& title) { return command("service " + title); }

SessionResult FinderDriver::keys(std::size_t count) { return command("keys " + std::to_string(count)); }

SessionResult FinderDriver::waitIdle() { return command("wait-idle"); }

std::vector<std::string> FinderDriver::monitoredFolders(std::int64_t* generation)
{
    auto result = command("folders");
    // Pass this number to waitForFolders() to wait for a change later than this answer. It is 0
    // when the reply has none.
    if (generation) {
        auto* found = result.value.find("generation");
        *generation = found ? found->toInt64().value_or(0) : 0;
    }
    return paths(result.value);
}

std::vector<std::string> FinderDriver::waitForFolders(std::int64_t afterGeneration)
{
    return paths(command("folders wait " + std::to_string(afterGeneration)).value);
}

pid_t FinderDriver::pluginPid()
{
    auto result = command("status");
    auto* pid = result.value.find("pluginPid");
    return pid ? static_cast<pid_t>(pid->toInt64().value_or(0)) : 0;
}

bool FinderDriver::quit()
{
    if (m_pid <= 0)
        return false;
    // The reply is ignored, since the exit status decides the result. Waiting for it can take up
    // to the reply timeout, before the wait for the exit starts.
    command("quit");
    ::shutdown(m_socket, SHUT_WR);
    int status = 0;
    pid_t ended = 0;
    // Up to 500 rounds of 10 ms, about five seconds; `ended` stays 0 as long as the child runs.
    for (int i = 0; i < 500 && (ended = ::waitpid(m_pid, &status, WNOHANG)) == 0; ++i)
        ::poll(nullptr, 0, 10);
    if (ended == 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    // A child that had to be killed leaves `ended` at 0 and so never counts as a clean exit.
    bool clean = ended > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m_pid = -1;
    return clean;
}
