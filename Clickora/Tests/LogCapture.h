/*
 * Installs a process-wide log sink for the length of a scope and appends each message to a list
 * that tests search.
 */
#pragma once

#include "SystemLog.h"

#include <algorithm>
#include <string>
#include <vector>

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The sink keeps a pointer to this object, so it must not be copied or moved while it
        // captures.
        SystemLog::setSink([this](const SystemLog::Entry& entry) { m_lines.push_back(entry.message); });
    }
    ~LogCapture() { SystemLog::setSink(nullptr); }

    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(const std::string& text) const
    {
        return std::any_of(
            m_lines.begin(), m_lines.end(), [&](auto& line) { return line.find(text) != std::string::npos; });
    }

private:
    std::vector<std::string> m_lines;
};
