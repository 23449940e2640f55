#pragma once

#include <string>

class NSTask;

// Multi-process tests that run their own executable again as the other process: an environment variable
// tells the second process which role it plays, and it runs just the test of that role.
namespace TestProcess {

// Starts this test executable with the role variable set to "1", running only the named test
// ("Suite.Name"); its standard output is discarded. False when it could not be started.
bool startSelf(NSTask&, const std::string& roleVariable, const std::string& testName);
// Connects to the daemon of the current runtime folder (never starting one) and makes it the process's
// session; false when none answers.
bool joinDaemon();

} // namespace TestProcess
