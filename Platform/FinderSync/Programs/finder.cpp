// The Finder stand-in: hosts a Finder Sync plug-in and is driven by commands, one a line.
//
//   finder [--app <bundle.app>] [--plugin <executable>] [--json] [<script>]
//
// Reads the commands from the script file, else from standard input, and answers each in text or, with
// --json, as one JSON object a line: { "ok": true, "result": ... } or { "ok": false, "error": "..." }.
#include "Finder.h"
#include "FinderScript.h"
#include "NSJSONSerialization.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// Asked for (--help): on standard output, exit status 0; after a wrong argument: on standard error, 64.
int usage(bool asked = false)
{
    auto* out = asked ? stdout : stderr;
    std::fputs("Usage: finder [--app <bundle.app>] [--plugin <executable>] [--json] [<script>]\n\n", out);
    std::fputs(FinderScript::usage().c_str(), out);
    return asked ? 0 : 64;
}

void answer(const FinderScript::Reply& reply, bool json)
{
    if (json) {
        Dictionary object { { "ok", Value(reply.ok) } };
        if (reply.ok)
            object["result"] = reply.value;
        else
            object["error"] = Value(reply.error);
        auto text = NSJSONSerialization::stringWithJSONObject(Value(object));
        // JSON holds only UTF-8 texts: a result naming files that are no UTF-8 is withheld (the command was
        // carried out), never passed on with its names cut short.
        if (!text && reply.ok)
            text = R"({"ok":true,"result":null,"withheld":"the result holds texts that are not UTF-8"})";
        std::fputs((text ? *text : std::string("{\"ok\":false,\"error\":\"unencodable reply\"}")).c_str(), stdout);
        std::fputc('\n', stdout);
    } else if (reply.ok) {
        std::fputs(reply.text.c_str(), stdout);
    } else {
        std::fprintf(stderr, "finder: %s\n", reply.error.c_str());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    Finder::Options options;
    bool json = false;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if ((argument == "--app" || argument == "--plugin") && i + 1 < argc)
            (argument == "--app" ? options.applicationPath : options.pluginPath) = argv[++i];
        else if (argument == "--json")
            json = true;
        else if (argument == "--help" || argument == "-h")
            return usage(true);
        else if (argument.size() > 1 && argument[0] == '-')
            return usage();
        else if (script.empty())
            script = argument;
        else
            return usage();
    }
    std::ifstream file;
    if (!script.empty()) {
        file.open(script);
        if (!file) {
            std::fprintf(stderr, "finder: cannot read %s\n", script.c_str());
            return 66;
        }
    }
    std::istream& input = script.empty() ? std::cin : file;

    Finder finder;
    std::string error;
    if (!finder.start(options, &error)) {
        std::fprintf(stderr, "finder: %s\n", error.c_str());
        return 69;
    }
    if (!finder.pluginError().empty())
        std::fprintf(stderr, "finder: %s\n", finder.pluginError().c_str());
    FinderScript interpreter(finder);
    bool failed = false;
    std::string line;
    while (std::getline(input, line)) {
        Finder::processPending();
        auto reply = interpreter.execute(line);
        if (reply.empty)
            continue;
        failed = failed || !reply.ok;
        answer(reply, json);
        if (reply.quit)
            break;
    }
    return failed && !script.empty() ? 1 : 0;
}
