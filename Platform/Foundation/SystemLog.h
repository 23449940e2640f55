#pragma once

#include <functional>
#include <string>
#include <string_view>

// The platform's two log destinations: the console log (NSLog) and the unified log (os_log).
// Both write one entry per call to standard error, its further lines indented by a tab; tests can capture
// the entries instead.
namespace SystemLog {

// A log file on standard error is rotated once it reaches this size (the previous one is kept as "<name>.1").
inline constexpr long kLogFileLimit = 4 << 20;

struct Entry {
    enum class Kind { Console, Unified };
    Kind kind { Kind::Console };
    std::string subsystem; // unified log only
    std::string category; // unified log only
    std::string message;
};

void console(std::string_view message);
void unified(std::string_view subsystem, std::string_view category, std::string_view message);

// Replaces the output with a function (nullptr restores standard error). Used by tests.
void setSink(std::function<void(const Entry&)> sink);

} // namespace SystemLog

// The console log: "<date> <process>[<pid>] <message>" on standard error.
void NSLog(std::string_view message);
