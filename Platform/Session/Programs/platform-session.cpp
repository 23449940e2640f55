// The per-user session daemon. Started by the first process that needs the session (or a test fixture);
// ends on SIGTERM, SIGINT or a "shutdown" request.
#include "SessionServer.h"

#include <csignal>

namespace {
SessionServer* s_server = nullptr;
}

int main()
{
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
