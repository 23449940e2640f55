#include "AppInfo.h"
#include "NSBundle.h"
#include "StringLocal.h"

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

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--about") == 0) {
        printAbout();
        return 0;
    }
    std::fputs("usage: Clickora --about\n", stderr);
    return 2;
}
