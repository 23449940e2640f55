// Stand-in of the open command: opens files, folders and URLs, or an application, through the session.
//
//   open [-n] [-g] [-a name | -b bundle-identifier] [items ...] [--args arguments ...]
//
// A URL goes to the application that claims its scheme; a path must exist (an application bundle is
// launched); with -a or -b the items are handed to that application. -n starts a new instance even when one
// runs. "--" ends the options, so an item may begin with "-".
#include "NSURL.h"
#include "SocketSessionConnection.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns the exit status along with printing, so callers can write return usage(). Help that was
// asked for goes to standard output with 0, a mistake to standard error with 1.
int usage(bool asked = false)
{
    std::fputs("Usage: open [-n] [-g] [-a application | -b bundle-identifier] [file|URL ...] [--args arg ...]\n",
        asked ? stdout : stderr);
    return asked ? 0 : 1;
}

// Tests the text before the first colon for the form of a URL scheme: a letter, then letters,
// digits, +, - or a dot. "mailto:x" passes; "/tmp/a:b" fails on its first character and "my
// file:2" on the blank. A file name such as "report:2.txt" passes too, which is why urlForItem
// also looks at the disk.
bool hasScheme(const std::string& text)
{
    auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (std::size_t i = 1; i < colon; ++i) {
        unsigned char c = text[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Follows symbolic links, so a link to a folder counts as a folder and a dangling link as missing.
// The directory flag is left untouched when the path does not exist.
bool exists(const std::string& path, bool* directory = nullptr)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (directory)
        *directory = S_ISDIR(info.st_mode);
    return true;
}

// Joins the path to the working directory without resolving "." or "..". If the working directory
// can't be had, the path comes back as it was given.
std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[4096];
    return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) + "/" + path : path;
}

// The URL text for an item, or empty (with the message printed) when the item is a missing file.
std::string urlForItem(const std::string& item)
{
    // An existing file wins over the URL reading, so a file called "report:2.txt" in the working
    // directory opens as a file.
    if (hasScheme(item) && !exists(item)) {
        auto url = NSURL::URLWithString(item);
        // A text the URL parser refuses is passed on unchanged, and opening it decides the
        // outcome.
        return url ? url->absoluteString() : item;
    }
    bool directory = false;
    if (!exists(item, &directory)) {
        std::fprintf(stderr, "The file %s does not exist.\n", absolutePath(item).c_str());
        return {};
    }
    return NSURL::fileURLWithPath(absolutePath(item), directory)->absoluteString();
}

} // namespace

int main(int argc, char** argv)
{
    bool newInstance = false;
    bool background = false;
    std::string applicationName;
    std::string bundleIdentifier;
    std::vector<std::string> items;
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // What follows --args belongs to the application and is taken unparsed: in "open -a X
        // --args -n" the -n is an argument for X. When --args comes last, the range is empty.
        if (!optionsEnded && argument == "--args") {
            arguments.assign(argv + i + 1, argv + argc);
            break;
        }
        if (!optionsEnded && argument == "--help")
            return usage(true);
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "-n") {
            newInstance = true;
        } else if (!optionsEnded && argument == "-g") {
            background = true;
        } else if (!optionsEnded && (argument == "-a" || argument == "-b")) {
            if (i + 1 >= argc)
                return usage();
            (argument == "-a" ? applicationName : bundleIdentifier) = argv[++i];
        } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // A lone "-" does not reach this branch and counts as an item. Letters cannot be
            // combined: "-ng" is refused as a whole.
            std::fprintf(stderr, "open: invalid option -- %s\n", argument.c_str() + 1);
            return usage();
        } else {
            items.push_back(argument);
        }
    }
    // An application without items is enough, and is simply launched; arguments after --args alone
    // are not.
    if (items.empty() && applicationName.empty() && bundleIdentifier.empty())
        return usage();

    std::vector<std::string> urls;
    // All items are resolved before the session is contacted, so one missing file ends the command
    // with nothing opened. urlForItem has already printed the message.
    for (auto& item : items) {
        auto url = urlForItem(item);
        if (url.empty())
            return 1;
        urls.push_back(url);
    }

    auto connection = SocketSessionConnection::connect();
    if (!connection) {
        std::fputs("open: the session service cannot be reached\n", stderr);
        return 1;
    }
    Array argumentValues(arguments.begin(), arguments.end());
    Dictionary launch { { "newInstance", Value(newInstance) }, { "background", Value(background) },
        { "arguments", Value(argumentValues) } };

    // With a named application, all items travel in one launch request, and bundles among them are
    // handed over as items rather than launched. If both -a and -b were given, the name wins.
    if (!applicationName.empty() || !bundleIdentifier.empty()) {
        launch[applicationName.empty() ? "bundleIdentifier" : "name"]
            = Value(applicationName.empty() ? bundleIdentifier : applicationName);
        launch["urls"] = Value(Array(urls.begin(), urls.end()));
        if (!connection->launchApplication(launch).ok()) {
            if (!applicationName.empty())
                std::fprintf(stderr, "Unable to find application named '%s'\n", applicationName.c_str());
            else
                std::fprintf(stderr, "Unable to find application with identifier %s\n", bundleIdentifier.c_str());
            return 1;
        }
        return 0;
    }

    // From here each item is handled by itself: a failure sets the status to 1 and the remaining
    // items are still tried.
    int status = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto url = NSURL::URLWithString(urls[i]);
        bool directory = false;
        // The test works on the URL, so a bundle given as a file URL is launched like one given as
        // a path. A plain file whose name ends in .app is no directory and goes to openURL.
        if (url && url->isFileURL() && url->pathExtension() == "app" && exists(url->path(), &directory) && directory) {
            // The same dictionary serves each bundle in turn; just the path is replaced, while the
            // flags and arguments stay.
            launch["bundlePath"] = Value(url->path());
            if (!connection->launchApplication(launch).ok()) {
                std::fprintf(stderr, "Unable to launch the application at %s\n", url->path().c_str());
                status = 1;
            }
            continue;
        }
        if (!connection->openURL(urls[i]).ok()) {
            std::fprintf(stderr, "No application knows how to open URL %s.\n", NSURL::loggableString(urls[i]).c_str());
            status = 1;
        }
    }
    return status;
}
