#pragma once

#include "FinderSyncChannel.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

class NSTask;

// A plug-in executable started by the Finder stand-in as its own process, and the line to it. The Finder
// listens on a private socket in the platform's runtime folder, hands its path to the child
// ("--finder-socket <path>") and accepts that child only. Owned by the Finder; any thread.
class FinderSyncPluginProcess {
public:
    using EventHandler = std::function<void(const std::string& event, const Dictionary& payload)>;

    // Starts the executable and waits for it to connect; nullptr (error set) when it does not.
    // Events and the end of the line go to the handlers, on the line's reader thread.
    static std::unique_ptr<FinderSyncPluginProcess> start(const std::string& executable, EventHandler events,
        std::function<void()> closed, std::string* error, double timeout = 10);
    ~FinderSyncPluginProcess();

    const std::string& executable() const { return m_executable; }
    pid_t pid() const;
    // Whether the line is open (the process has not quit or crashed).
    bool isConnected() const { return m_channel && m_channel->isOpen(); }
    // After the line closed: how the process ended ("ended by signal 11"); empty while it runs.
    std::string howItEnded() const;
    SessionResult request(const std::string& op, const Dictionary& arguments = {}, double timeout = 10);

    FinderSyncPluginProcess(std::string executable, std::shared_ptr<NSTask>, std::unique_ptr<FinderSyncChannel>);

private:
    void reapAfterClose();

    std::string m_executable;
    mutable std::mutex m_taskMutex; // the task is polled from the line's reader thread too
    std::shared_ptr<NSTask> m_task;
    std::string m_ended;
    std::unique_ptr<FinderSyncChannel> m_channel;
};
