/*
 * Formats log entries and writes them to standard error, or hands them to a sink when one is set.
 * console() and unified() both end in write(), which holds one mutex for the whole entry, so
 * entries from several threads do not mix and the sink cannot be swapped halfway. After each line
 * on standard error, write() checks whether the log file has reached its limit and, if so, moves
 * it aside and points the descriptors at a new one.
 */
#include "SystemLog.h"

#include "PlatformPaths.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const SystemLog::Entry&)>& sinkFunction()
{
    static std::function<void(const SystemLog::Entry&)> sink;
    return sink;
}

std::string processName()
{
    char buffer[4096];
    // readlink() adds no terminating NUL, so the string is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return "process";
    std::string path(buffer, static_cast<size_t>(length));
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string timestamp()
{
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm {};
    localtime_r(&seconds, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return fmt::format("{}.{:03d}", buffer, static_cast<int>(millis));
}

// Standard error, when it is a log file of the session's runtime folder (as a launched application's), is
// kept below the limit: once past it, the file becomes "<name>.1" (replacing the one before) and a new file
// takes its place. Output redirected anywhere else is left alone.
void rotateWhenFull()
{
    struct stat info;
    if (fstat(STDERR_FILENO, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < SystemLog::kLogFileLimit)
        return;
    char buffer[4096];
    ssize_t length = readlink("/proc/self/fd/2", buffer, sizeof buffer - 1);
    if (length <= 0)
        return;
    std::string path(buffer, static_cast<size_t>(length));
    char* resolved = realpath(PlatformPaths::runtimeDirectory().c_str(), nullptr);
    if (!resolved)
        return;
    // The path read from /proc has its links resolved, so the folder is resolved too before the
    // two are compared. The added slash keeps a folder "run" from matching "run2/x.log".
    auto folder = std::string(resolved) + "/";
    free(resolved);
    if (path.compare(0, folder.size(), folder) != 0 || path.size() < 4 || path.compare(path.size() - 4, 4, ".log") != 0)
        return;
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || named.st_ino != info.st_ino || named.st_dev != info.st_dev)
        return; // removed or replaced: not ours to move
    if (rename(path.c_str(), (path + ".1").c_str()) != 0)
        return;
    // If this fails, the descriptors still refer to the renamed file and output carries on there.
    int fresh = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fresh < 0)
        return;
    struct stat out;
    // Standard output follows only when it shares the same file; otherwise it stays where it was
    // sent.
    if (fstat(STDOUT_FILENO, &out) == 0 && out.st_ino == info.st_ino && out.st_dev == info.st_dev)
        dup2(fresh, STDOUT_FILENO);
    dup2(fresh, STDERR_FILENO);
    close(fresh);
}

// A message's further lines are indented, so that only an entry ever begins a line of the log.
std::string indented(const std::string& message)
{
    std::string out;
    out.reserve(message.size());
    for (char c : message) {
        out += c;
        if (c == '\n')
            out += '\t';
    }
    return out;
}

void write(SystemLog::Entry entry)
{
    std::lock_guard lock(sinkMutex());
    if (auto& sink = sinkFunction()) {
        // Runs with the mutex held, so a sink must not log or call setSink() itself, or it would
        // deadlock.
        sink(entry);
        return;
    }
    // Looked up once, under the lock, whereas getpid() is asked for every line and so stays right
    // after a fork.
    static const std::string name = processName();
    auto message = indented(entry.message);
    std::string line = entry.kind == SystemLog::Entry::Kind::Console
        ? fmt::format("{} {}[{}] {}\n", timestamp(), name, getpid(), message)
        : fmt::format("{} {}[{}] [{}:{}] {}\n", timestamp(), name, getpid(), entry.subsystem, entry.category, message);
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushed first, so that the size rotateWhenFull() reads includes this line.
    std::fflush(stderr);
    rotateWhenFull();
}

} // namespace

namespace SystemLog {

void console(std::string_view message) { write({ Entry::Kind::Console, {}, {}, std::string(message) }); }

void unified(std::string_view subsystem, std::string_view category, std::string_view message)
{
    write({ Entry::Kind::Unified, std::string(subsystem), std::string(category), std::string(message) });
}

void setSink(std::function<void(const Entry&)> sink)
{
    std::lock_guard lock(sinkMutex());
    sinkFunction() = std::move(sink);
}

} // namespace SystemLog

void NSLog(std::string_view message) { SystemLog::console(message); }
