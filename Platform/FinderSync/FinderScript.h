#pragma once

#include "Value.h"

#include <optional>
#include <string>
#include <vector>

class Finder;

// The Finder stand-in's command language, one command per line (see `usage()`): parses a line, runs it on
// the Finder and gives the reply as data (for --json) and as the text a person reads. Main thread.
class FinderScript {
public:
    struct Reply {
        bool ok { true };
        std::string error;
        Value value; // a dictionary, or null
        std::string text; // what a person sees; may be empty
        bool quit { false };
        bool empty { false }; // a blank or comment line: nothing to answer
    };

    explicit FinderScript(Finder&);

    Reply execute(const std::string& line);

    static std::string usage();
    // The words of a line: blanks separate them, '…' and "…" quote, a backslash escapes the next character
    // outside single quotes. Nothing (error set) for an unclosed quote or a trailing backslash.
    static std::optional<std::vector<std::string>> words(const std::string& line, std::string* error);
    // A menu as a user sees it: one line per item, submenus indented, "----" for separators, disabled items
    // marked "(disabled)", "›" after an item with a submenu, "[image]" for items with an image.
    static std::string menuText(const Value& menu);
    // The titles of a click: split at "›" when the line has one, else the whole rest is one title.
    static std::vector<std::string> clickTitles(const std::string& rest);

private:
    Finder& m_finder;
};
