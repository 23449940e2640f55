// The per-user session daemon. Started by the first process that needs the session (or a test fixture);
// ends on SIGTERM, SIGINT or a "shutdown" request.
#include "SessionServer.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

SessionServer* s_server = nullptr;

constexpr const char* kUsage = "Usage: platform-session\n\n"
                               "Serves the per-user session on the socket of the runtime folder\n"
                               "($PLATFORM_RUNTIME_DIR, else $XDG_RUNTIME_DIR, else /tmp/platform-<uid>).\n"
                               "Clients start it when nobody answers; it ends on SIGTERM, SIGINT or a\n"
                               "\"shutdown\" request.\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
        std::fputs(kUsage, help ? stdout : stderr);
        return help ? 0 : 64;
    }
    signal(SIGPIPE, SIG_IGN);
    SessionServer server;
    if (!server.start())
        return 1;
    s_server = &server;
    struct sigaction stop { };
    stop.sa_handler = [](int) { s_server->requestStop(); };
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    struct sigaction child { };
    child.sa_handler = [](int) { s_server->childChanged(); };
    child.sa_flags = SA_NOCLDSTOP;
    sigemptyset(&child.sa_mask);
    sigaction(SIGCHLD, &child, nullptr);
    int status = server.run();
    // Already on the way out: later stop signals have nothing left to stop.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGCHLD, SIG_DFL);
    s_server = nullptr;
    return status;
}
