#pragma once

#include <string>
#include <sys/types.h>

// Test fixture: a session daemon of its own for the current runtime folder (point it at a temporary one
// with ScopedPlatformHome first), started as a child of the test and stopped with a "shutdown" request
// (SIGKILL when it does not end in time). Its log goes to platform-session.log in the runtime folder.
class SessionDaemon {
public:
    SessionDaemon();
    ~SessionDaemon();
    SessionDaemon(const SessionDaemon&) = delete;
    SessionDaemon& operator=(const SessionDaemon&) = delete;

    // Whether the daemon answers on its socket.
    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // Stops the daemon; true when it ended cleanly (exit status 0) and removed its socket.
    bool stop();
    std::string log() const;

private:
    pid_t m_pid { -1 };
};
