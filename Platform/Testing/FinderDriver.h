#pragma once

#include "SessionResult.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// Test support: the Finder stand-in program (`finder --json`) as a child of the test, driven through its
// command language, on the session of the current runtime folder (start a SessionDaemon first). Each
// command waits for its one-line reply. Used from the test's thread.
class FinderDriver {
public:
    struct Options {
        std::string applicationPath {}; // the bundle whose plug-in the Finder hosts; empty: the registry's first
        std::string pluginPath {}; // or the plug-in executable itself
        double timeout { 20 }; // for each reply
    };

    explicit FinderDriver(Options options);
    FinderDriver()
        : FinderDriver(Options {})
    {
    }
    ~FinderDriver();
    FinderDriver(const FinderDriver&) = delete;
    FinderDriver& operator=(const FinderDriver&) = delete;

    // $PLATFORM_FINDER, else the program in the build tree.
    static std::string finderPath();
    // One word of the command language, quoted so that it reads back unchanged.
    static std::string quoted(const std::string& word);

    bool isRunning() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Sends one command line; its result, or its error text (also "finderGone" and "timedOut").
    SessionResult command(const std::string& line);

    SessionResult open(const std::string& folder);
    SessionResult select(const std::vector<std::string>& items);
    // { "menu": describeMenu's form, or null outside the monitored folders, "monitored", "elapsedMilliseconds" }.
    SessionResult menu(const std::string& kind);
    SessionResult click(const std::vector<std::string>& titles);
    SessionResult performService(const std::string& title);
    // The key commands handled, once `count` key-downs have arrived.
    SessionResult keys(std::size_t count = 0);
    SessionResult waitIdle();
    std::vector<std::string> monitoredFolders(std::int64_t* generation = nullptr);
    // The folders once they changed after the generation; empty when they did not.
    std::vector<std::string> waitForFolders(std::int64_t afterGeneration);
    pid_t pluginPid();

    // Ends the Finder with "quit"; true when it exited with status 0.
    bool quit();

private:
    bool readLine(std::string& line);

    Options m_options;
    pid_t m_pid { -1 };
    int m_socket { -1 };
    std::string m_buffer;
};
