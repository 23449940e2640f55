// Stand-in of the pbpaste command: writes the general pasteboard's plain text to standard output.
//
//   pbpaste
//
// Exits with status 1 when the session cannot be reached; an empty pasteboard writes nothing.
#include "NSPasteboard.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs("Usage: pbpaste\n", stdout);
        return 0;
    }
    if (argc != 1) {
        std::fputs("Usage: pbpaste\n", stderr);
        return 1;
    }
    auto pasteboard = NSPasteboard::generalPasteboard();
    if (pasteboard->changeCount() < 0) {
        std::fputs("pbpaste: the session cannot be reached\n", stderr);
        return 1;
    }
    if (auto text = pasteboard->stringForType(NSPasteboardTypeString))
        std::fputs(text->c_str(), stdout);
    return 0;
}
