// Stand-in of the pluginkit command: the user's choice of whether a plug-in is used, kept by the session.
//
//   pluginkit -e use|ignore -i <identifier>     elects the plug-in (use) or switches it off (ignore)
//   pluginkit -m -i <identifier>                prints "+" (in use) or "-" (ignored), blanks and the identifier
//
// Hosts (the Finder stand-in) hear every election and load or drop the plug-in. Exits with status 1 when the
// session cannot be reached or the request is refused, 64 on a usage error.
#include "SocketSessionConnection.h"

#include <cstdio>
#include <string>

namespace {

int usage(bool asked = false)
{
    std::fputs("usage: pluginkit -e use|ignore -i <identifier>\n       pluginkit -m -i <identifier>\n",
        asked ? stdout : stderr);
    return asked ? 0 : 64;
}

} // namespace

int main(int argc, char** argv)
{
    std::string election;
    std::string identifier;
    bool match = false;
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        if (argument == "-e" && index + 1 < argc)
            election = argv[++index];
        else if (argument == "-i" && index + 1 < argc)
            identifier = argv[++index];
        else if (argument == "-m")
            match = true;
        else
            return usage(argument == "--help");
    }
    if (identifier.empty() || match == !election.empty() || (!match && election != "use" && election != "ignore"))
        return usage();

    auto connection = SocketSessionConnection::connect();
    if (!connection) {
        std::fputs("pluginkit: the session service cannot be reached\n", stderr);
        return 1;
    }
    if (match) {
        auto result = connection->request("pluginElection", { { "identifier", Value(identifier) } });
        if (!result.ok()) {
            std::fprintf(stderr, "pluginkit: %s\n", result.error.c_str());
            return 1;
        }
        bool used = result.value.toString().value_or("use") == "use";
        std::printf("%s    %s\n", used ? "+" : "-", identifier.c_str());
        return 0;
    }
    auto result = connection->request(
        "setPluginElection", { { "identifier", Value(identifier) }, { "election", Value(election) } });
    if (!result.ok()) {
        std::fprintf(stderr, "pluginkit: %s\n", result.error.c_str());
        return 1;
    }
    return 0;
}
