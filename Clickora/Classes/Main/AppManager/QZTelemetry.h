#pragma once

#include <string>
#include <vector>

// The crash and usage reporting client: started once at launch with the service's application secret and its
// two services. It keeps the secret to itself and sends nothing from this build. Main thread.
class QZTelemetry {
public:
    // Starts the client with kTelemetryAppSecret; later calls change nothing.
    static void start();
    // Starts with the given secret (the one the build supplies, or another in tests).
    static void start(const std::string& appSecret);

    static bool isStarted();
    // The services started: "Analytics" and "Crashes"; empty before the start.
    static const std::vector<std::string>& services();
    // Forgets the start (tests).
    static void resetForTesting();
};
