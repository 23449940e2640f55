#pragma once

#include "SessionState.h"

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

// The per-user session daemon's loop: listens on the runtime folder's socket, accepts only peers of the
// same user, reads framed requests, runs them on its SessionState and writes replies and events. One
// instance per runtime folder (a lock file). A socket that disappears (its folder removed, say) is made
// again; when another daemon has taken the folder meanwhile, this one ends and its clients go there. Ends
// on `requestStop` (safe from a signal handler) or a "shutdown" request, telling its clients that the
// session ends ("sessionEnding"), or when the listening socket fails, and removes its socket file. Runs on
// the thread that calls `run`.
class SessionServer {
public:
    SessionServer();
    ~SessionServer();
    SessionServer(const SessionServer&) = delete;
    SessionServer& operator=(const SessionServer&) = delete;

    // Takes the lock and listens; false (logged) when another instance serves the folder or the
    // socket cannot be made.
    bool start();
    // Serves until stopped; returns the process exit status.
    int run();
    void requestStop();
    // Called when a child process may have ended (SIGCHLD); safe from a signal handler.
    void childChanged();

private:
    class Client;

    bool takeSocket();
    bool keepSocket();
    void accept();
    void readFrom(Client&);
    void flush(Client&);
    void reapChildren();
    std::optional<pid_t> spawn(const LaunchRequest&);

    std::unique_ptr<SessionState> m_state;
    int m_listener { -1 };
    int m_lock { -1 };
    int m_wake { -1 };
    std::atomic<bool> m_stopRequested { false }; // set from a signal handler
    std::string m_socketPath;
    std::optional<ino_t> m_socketInode;
    std::map<int, std::unique_ptr<Client>> m_clients;
};
