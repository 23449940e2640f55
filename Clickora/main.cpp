#include "AppDelegate.h"
#include "AppInfo.h"
#include "NSApplication.h"
#include "NSBundle.h"
#include "NSWorkspace.h"
#include "Session.h"
#include "StringLocal.h"
#include "SystemLog.h"

#include <cstdio>
#include <cstring>
#include <fmt/format.h>

namespace {

// What the staged bundle reports about itself.
void printAbout()
{
    auto preferred = NSBundle::mainBundle()->preferredLocalizations();
    fmt::print("Display name: {}\n", kApp_Name());
    fmt::print("Version: {} ({})\n", kAPP_Version(), kAPP_Build_Number());
    fmt::print("Bundle identifier: {}\n", kBundle_Id());
    fmt::print("Sandboxed: {}\n", kAppIsSanbox() ? "yes" : "no");
    fmt::print("System version: {}\n", kSystem_OS_Version());
    fmt::print("Language: {}\n", preferred.empty() ? std::string("none") : preferred.front());
    for (auto* key : { "New File", "Open in %@", "Toolbox" })
        fmt::print("Text \"{}\": {}\n", key, String::local(key));
}

// Runs the application with its delegate until it terminates.
int ClickoraApplicationMain()
{
    // The workspace listens for routed URLs before the session knows this process, so a launch URL is held
    // until launching has finished.
    NSWorkspace::sharedWorkspace();
    auto bundle = NSBundle::mainBundle();
    if (!Session::registerRunningApplication(kBundle_Id(), kApp_Name(), bundle ? bundle->bundlePath() : ""))
        NSLog("Clickora: the session did not register the application; opened URLs will not reach it");

    auto delegate = makeObject<AppDelegate>();
    auto application = NSApplication::sharedApplication();
    application->setDelegate(delegate);
    application->run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--about") == 0) {
        printAbout();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        fmt::print("Usage: Clickora [--about]\n\nRuns the application; the session starts it when a URL of its scheme "
                   "is opened.\n  --about  prints what the bundle reports about itself\n");
        return 0;
    }
    return ClickoraApplicationMain();
}
