#include "SystemLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fmt/format.h>
#include <mutex>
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

void write(SystemLog::Entry entry)
{
    std::lock_guard lock(sinkMutex());
    if (auto& sink = sinkFunction()) {
        sink(entry);
        return;
    }
    static const std::string name = processName();
    std::string line = entry.kind == SystemLog::Entry::Kind::Console
        ? fmt::format("{} {}[{}] {}\n", timestamp(), name, getpid(), entry.message)
        : fmt::format("{} {}[{}] [{}:{}] {}\n", timestamp(), name, getpid(), entry.subsystem, entry.category,
              entry.message);
    std::fwrite(line.data(), 1, line.size(), stderr);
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
