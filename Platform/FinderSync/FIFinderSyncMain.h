#pragma once

#include "FIFinderSync.h"

#include <functional>
#include <memory>

using FIFinderSyncFactory = std::function<std::shared_ptr<FIFinderSync>()>;

// The socket the Finder gives a plug-in it starts: the argument "--finder-socket <path>", else this
// environment variable.
inline constexpr const char* kFinderSyncSocketEnvironment = "FINDERSYNC_SOCKET";

// The whole main of a plug-in executable: connects to the Finder that started it, makes the principal
// object with the factory on the calling (main) thread and serves the Finder's requests on the main run
// loop until the Finder goes. Returns the exit status: 0 when the Finder closed the line, 64 for a missing
// socket, 69 when the Finder cannot be reached, 70 when the factory made nothing.
int FIFinderSyncMain(int argc, char** argv, const FIFinderSyncFactory& factory);
