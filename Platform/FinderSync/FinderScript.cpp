/*
 * Turns one line of text into one call on the Finder and packs the outcome into a Reply. The line
 * is trimmed, its first word picks a branch of execute(), and that branch checks the arguments
 * before it calls the Finder. Titles for click and service are taken from the raw text, while the
 * other commands get their arguments from words(), which understands quotes and backslashes. The
 * result's value or error goes into the Reply, and many branches also render the value as readable
 * text with the helpers at the top. Quitting is only flagged in the Reply, so ending the session
 * is left to the caller.
 */
#include "FinderScript.h"

#include "Finder.h"

#include <cstdlib>
#include <fmt/format.h>

namespace {

// Searching and skipping use this string's length in bytes, not one character: in UTF-8 the sign
// takes three.
const std::string kTitleSeparator = "\u203a"; // ›

// Strips blanks at both ends and keeps inner ones: for "  a b " the first non-blank is at 2 and
// the last at 4, so 3 characters from 2 give "a b".
std::string trimmed(const std::string& text)
{
    auto begin = text.find_first_not_of(" \t\r\n");
    // Empty or all-blank text has no first non-blank character; without this return, substr would
    // throw on npos.
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Matches the whole word, case included. No value means an unknown word, which execute() answers
// with the usage line.
std::optional<FIMenuKind> menuKind(const std::string& word)
{
    if (word == "items")
        return FIMenuKind::contextualMenuForItems;
    if (word == "container")
        return FIMenuKind::contextualMenuForContainer;
    if (word == "sidebar")
        return FIMenuKind::contextualMenuForSidebar;
    if (word == "toolbar")
        return FIMenuKind::toolbarItemMenu;
    return std::nullopt;
}

// Accepts plain decimal digits, so a sign, a blank or a fraction yields no value and the result is
// never negative.
std::optional<std::int64_t> number(const std::string& word)
{
    // The limit of 12 digits keeps the value at or below 999999999999, so stoll can neither
    // overflow nor throw.
    if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(word);
}

// A missing member and one that is not a string both read as empty text, so callers can pass the
// result of find() without testing it.
std::string text(const Value* value) { return value && value->string() ? *value->string() : std::string(); }

// Appends one line per visible item and calls itself for submenus, which have the same "items"
// shape as the menu itself. Each level indents by four more blanks, so an item at depth 2 starts
// after 8. A menu without an "items" array adds nothing.
void appendItems(std::string& out, const Value& menu, int depth)
{
    auto* items = menu.find("items");
    if (!items || !items->array())
        return;
    std::string indent(static_cast<std::size_t>(depth) * 4, ' ');
    for (auto& item : *items->array()) {
        // Separators are dealt with before the hidden test, so one marked hidden still prints its
        // dashes.
        if (auto* separator = item.find("separator"); separator && separator->toBool().value_or(false)) {
            out += indent + "----\n";
            continue;
        }
        // Skipping here also leaves out everything in the hidden item's submenu.
        if (auto* hidden = item.find("hidden"); hidden && hidden->toBool().value_or(false))
            continue;
        std::string line = indent + text(item.find("title"));
        // The mere presence of the member counts; its value is not looked at.
        if (item.find("image"))
            line += " [image]";
        // An item without "enabled", or with a value that does not convert to a boolean, counts as
        // enabled.
        auto* enabled = item.find("enabled");
        if (enabled && !enabled->toBool().value_or(true))
            line += " (disabled)";
        auto* submenu = item.find("submenu");
        if (submenu)
            line += " " + kTitleSeparator;
        out += line + "\n";
        // The parent's line has to be in the output before this call, so that the submenu's lines
        // follow it.
        if (submenu)
            appendItems(out, *submenu, depth + 1);
    }
}

// Joins the texts of a list; a null pointer or a value that is not an array gives an empty string.
// The separator is added once the output has some text, so empty entries at the front leave no
// trace: "", "a", "b" with ", " gives "a, b".
std::string joined(const Value* list, const std::string& separator)
{
    std::string out;
    if (list && list->array()) {
        for (auto& item : *list->array())
            out += (out.empty() ? "" : separator) + text(&item);
    }
    return out;
}

} // namespace

FinderScript::FinderScript(Finder& finder)
    : m_finder(finder)
{
}

std::string FinderScript::usage()
{
    // This text is tied to execute() by hand alone: a command added or changed there has to be
    // changed here too.
    return "Commands, one a line (blank lines and lines beginning with # are skipped):\n"
           "  open <folder>                   open a window on the folder, or bring its window to the front\n"
           "  close                           close the front window\n"
           "  select [<item>...]              select items of the front window (names in its folder or\n"
           "                                  absolute paths); no item clears the selection\n"
           "  windows                         the windows, front first, with their selections\n"
           "  list                            the front window's items; hidden ones and hidden extensions marked\n"
           "  menu items|toolbar              the plug-in's menu for the front window and its selection\n"
           "  menu container                  the menu of the front window's background (its folder)\n"
           "  menu sidebar [<item>]           the sidebar menu of an item (default: the window's folder)\n"
           "  click <title> [\u203a <title>...]    click an item of the last menu by its path of titles\n"
           "  toolbar                         the plug-in's toolbar item\n"
           "  right-click|middle-click [<modifier>...]\n"
           "                                  press a mouse button in the front window (modifiers: shift,\n"
           "                                  control, option, command), through the session's event taps\n"
           "  other-click <button>            the same with another button number\n"
           "  tap3 [<seconds>] [pressure]     a three-finger tap on the trackpad (default 0.1 s)\n"
           "  clicks                          the mouse-downs that reached the Finder since the last time\n"
           "  alert-volume                    the system's alert volume\n"
           "  service <title>                 run the service of that title on the front window's selection\n"
           "  folders                         the plug-in's monitored folders and their generation\n"
           "  folders wait <generation>       wait until they change after that generation\n"
           "  keys [<count>]                  handle the key events received (waiting for <count> key-downs)\n"
           "                                  and show what their commands made\n"
           "  wait-idle                       let what the session and the plug-in sent arrive\n"
           "  status                          the plug-in's executable and process\n"
           "  help                            this text\n"
           "  quit                            end the Finder\n"
           "Words are separated by blanks; quote them with '...' or \"...\", or escape a character with \\.\n"
           "Session events (opened folders, keys, volumes) are handled between commands.\n";
}

// Splits a line in one pass, with `quote` holding the open quote character or 0. Quoted and bare
// pieces that touch form one word, so a"b c"d becomes "ab cd". On an unclosed quote or a final
// backslash it returns no value and sets the message if `error` is given.
std::optional<std::vector<std::string>> FinderScript::words(const std::string& line, std::string* error)
{
    std::vector<std::string> result;
    std::string current;
    // Tracks whether a word has begun apart from its text, so that '' yields an empty word while a
    // run of blanks yields none.
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < line.size()) {
                current += line[++i];
            } else {
                current += c;
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            inWord = true;
        } else if (c == '\\') {
            if (i + 1 >= line.size()) {
                if (error)
                    *error = "a backslash ends the line";
                return std::nullopt;
            }
            current += line[++i];
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord)
                result.push_back(std::move(current));
            // The string may just have been moved from, so it is cleared to a known state before
            // the next word.
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    // The line ended inside quotes, so the last word's end is unknown and the words found so far
    // are dropped.
    if (quote) {
        if (error)
            *error = std::string("unclosed quote ") + quote;
        return std::nullopt;
    }
    if (inWord)
        result.push_back(std::move(current));
    return result;
}

// Splits the raw text after "click" into a path of titles, each trimmed, with inner blanks, quotes
// and backslashes kept as typed. " Open › Recent" becomes "Open", "Recent".
std::vector<std::string> FinderScript::clickTitles(const std::string& rest)
{
    std::vector<std::string> titles;
    // Without a separator the whole text is one title, and blank text gives an empty list.
    if (rest.find(kTitleSeparator) == std::string::npos) {
        if (auto title = trimmed(rest); !title.empty())
            titles.push_back(title);
        return titles;
    }
    std::size_t start = 0;
    for (;;) {
        auto end = rest.find(kTitleSeparator, start);
        // Empty parts are kept on purpose: "A › " gives "A" and "", and execute() rejects the path
        // instead of clicking a shorter one.
        titles.push_back(trimmed(rest.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + kTitleSeparator.size();
    }
    return titles;
}

// The placeholder also appears when the menu has items but all of them are hidden, since the
// output is then empty too.
std::string FinderScript::menuText(const Value& menu)
{
    std::string out;
    appendItems(out, menu, 0);
    return out.empty() ? "(empty menu)\n" : out;
}

FinderScript::Reply FinderScript::execute(const std::string& line)
{
    Reply reply;
    auto content = trimmed(line);
    // A # starts a comment only as the first non-blank character; further on it belongs to the
    // arguments.
    if (content.empty() || content[0] == '#') {
        reply.empty = true;
        return reply;
    }
    // Both helpers change the one `reply` above and return a copy of it. A branch can therefore
    // return their result at once, or call from() as a statement, test reply.ok and add text to
    // the same reply.
    auto fail = [&](std::string message) {
        reply.ok = false;
        reply.error = std::move(message);
        return reply;
    };
    // On failure the error text is passed on and reply.value is not assigned.
    auto from = [&](SessionResult result) {
        if (!result.ok())
            return fail(result.error);
        reply.value = result.value;
        return reply;
    };
    // The command is cut from the raw text before any quotes are read, so a quoted command name is
    // not recognised.
    std::string command = content.substr(0, content.find_first_of(" \t"));
    // click and service come before words() because titles may hold quotes: an apostrophe as in
    // Don't would otherwise be refused as an unclosed quote.
    if (command == "click") {
        auto titles = clickTitles(content.substr(command.size()));
        if (titles.empty() || std::find(titles.begin(), titles.end(), "") != titles.end())
            return fail("usage: click <title> [\u203a <title>...]");
        from(m_finder.click(titles));
        // The + 1 skips the blank after the command. It is there whenever this point is reached,
        // because a bare "click" has no titles and was refused above.
        if (reply.ok)
            reply.text = fmt::format("clicked {} (action {}, tag {})\n", content.substr(command.size() + 1),
                text(reply.value.find("action")),
                reply.value.find("tag") ? reply.value.find("tag")->toInt64().value_or(0) : 0);
        return reply;
    }
    if (command == "service") {
        auto title = trimmed(content.substr(command.size()));
        if (title.empty())
            return fail("usage: service <title>");
        from(m_finder.performService(title));
        if (reply.ok)
            reply.text = "performed " + title + "\n";
        return reply;
    }
    std::string error;
    auto parsed = words(content, &error);
    if (!parsed)
        return fail(error);
    auto& w = *parsed;
    // Taking begin() + 1 needs at least one word. The content is trimmed and not empty, so words()
    // finds one whenever it succeeds.
    auto arguments = std::vector<std::string>(w.begin() + 1, w.end());
    auto count = arguments.size();

    if (command == "open") {
        if (count != 1)
            return fail("usage: open <folder>");
        return from(m_finder.openFolder(arguments[0]));
    }
    if (command == "close") {
        if (count)
            return fail("usage: close");
        return from(m_finder.closeFrontWindow());
    }
    // Any number of arguments is valid here, and none clears the selection, so there is no count
    // to check.
    if (command == "select")
        return from(m_finder.select(arguments));
    if (command == "windows") {
        if (count)
            return fail("usage: windows");
        from(m_finder.windowList());
        if (auto* windows = reply.value.find("windows"); windows && windows->array()) {
            for (auto& window : *windows->array())
                reply.text += fmt::format("#{} {}{}{}\n", window.find("number")->toInt64().value_or(0),
                    text(window.find("folder")), joined(window.find("selection"), ", ").empty() ? "" : " selected: ",
                    joined(window.find("selection"), ", "));
        }
        return reply;
    }
    if (command == "list") {
        if (count)
            return fail("usage: list");
        from(m_finder.listing());
        if (auto* items = reply.value.find("items"); reply.ok && items && items->array()) {
            for (auto& item : *items->array()) {
                bool hidden = item.find("hidden")->toBool().value_or(false);
                bool extensionHidden = item.find("extensionHidden")->toBool().value_or(false);
                // The display name is shown just for items whose extension is hidden, where it
                // differs from the name: "a.txt  (extension hidden: a)".
                reply.text += fmt::format("{}{}{}\n", text(item.find("name")), hidden ? "  (hidden)" : "",
                    extensionHidden ? "  (extension hidden: " + text(item.find("displayName")) + ")" : "");
            }
        }
        return reply;
    }
    if (command == "menu") {
        // Without an argument there is no kind, so a bare "menu" falls into the usage error below.
        auto kind = count ? menuKind(arguments[0]) : std::nullopt;
        if (!kind || count > (kind == FIMenuKind::contextualMenuForSidebar ? 2u : 1u))
            return fail("usage: menu items|container|toolbar, or menu sidebar [<item>]");
        std::optional<std::string> item;
        // A second argument gets past the check above for the sidebar alone, so the other kinds
        // pass no item.
        if (count == 2)
            item = arguments[1];
        from(m_finder.menu(*kind, item));
        if (reply.ok) {
            auto* menu = reply.value.find("menu");
            // A null menu and an empty one are different answers: null means the plug-in was not
            // asked, while an empty one prints "(empty menu)".
            reply.text = menu && !menu->isNull() ? menuText(*menu) : "(no menu: outside the monitored folders)\n";
        }
        return reply;
    }
    if (command == "right-click" || command == "middle-click" || command == "other-click") {
        // The 2 also stands in for other-click until its first argument replaces it; that command
        // never gets to the Finder without a number.
        std::int64_t button = command == "right-click" ? 1 : 2;
        std::uint64_t flags = 0;
        for (std::size_t i = 0; i < count; ++i) {
            auto& word = arguments[i];
            // Position decides here: the first word of other-click must be the button, and the
            // words after it are modifiers.
            if (command == "other-click" && i == 0) {
                auto parsed = number(word);
                if (!parsed)
                    return fail("usage: other-click <button> [<modifier>...]");
                button = *parsed;
            } else if (word == "shift") {
                // Each modifier sets its own bit, so order and repeats do not matter: shift with
                // command gives 0x120000.
                flags |= 0x20000;
            } else if (word == "control") {
                flags |= 0x40000;
            } else if (word == "option") {
                flags |= 0x80000;
            } else if (word == "command") {
                flags |= 0x100000;
            } else {
                return fail("unknown modifier '" + word + "' (shift, control, option, command)");
            }
        }
        if (command == "other-click" && count == 0)
            return fail("usage: other-click <button> [<modifier>...]");
        return from(m_finder.mouseClick(button, flags));
    }
    if (command == "tap3") {
        double seconds = 0.1;
        bool pressure = false;
        // The duration and "pressure" may come in either order; if several durations are given,
        // the last one counts.
        for (auto& word : arguments) {
            if (word == "pressure") {
                pressure = true;
                continue;
            }
            char* end = nullptr;
            seconds = std::strtod(word.c_str(), &end);
            // A character left after the number means the word was not entirely a number: "0.5s"
            // stops at the s and is refused. Both 0 and 10 are allowed.
            if (!end || *end || seconds < 0 || seconds > 10)
                return fail("usage: tap3 [<seconds>] [pressure]");
        }
        return from(m_finder.threeFingerTap(seconds, pressure));
    }
    if (command == "clicks") {
        if (count)
            return fail("usage: clicks");
        from(m_finder.clicks());
        if (auto* list = reply.value.find("clicks"); reply.ok && list && list->array()) {
            for (auto& click : *list->array())
                reply.text += fmt::format("button {} flags {:#x}\n", click.find("button")->toInt64().value_or(0),
                    click.find("flags")->toUInt64().value_or(0));
        }
        return reply;
    }
    if (command == "alert-volume") {
        if (count)
            return fail("usage: alert-volume");
        from(m_finder.alertVolume());
        // The value is the number itself, not a dictionary with a member to look up.
        if (reply.ok)
            reply.text = fmt::format("{}\n", reply.value.toDouble().value_or(0));
        return reply;
    }
    if (command == "toolbar") {
        if (count)
            return fail("usage: toolbar");
        from(m_finder.toolbar());
        if (reply.ok)
            reply.text
                = fmt::format("{} \u2014 {}{}\n", text(reply.value.find("name")), text(reply.value.find("toolTip")),
                    reply.value.find("image") && reply.value.find("image")->toBool().value_or(false) ? " [image]" : "");
        return reply;
    }
    if (command == "folders") {
        if (count == 0) {
            // The condition of the next branch has already parsed the generation, so dereferencing
            // number() there is valid.
            from(m_finder.monitoredFolders());
        } else if (count == 2 && arguments[0] == "wait" && number(arguments[1])) {
            from(m_finder.waitForFolders(*number(arguments[1]), 10));
        } else {
            return fail("usage: folders [wait <generation>]");
        }
        // The text lists the paths alone; the generation that a later "folders wait" needs is in
        // reply.value.
        if (reply.ok)
            reply.text = joined(reply.value.find("paths"), "\n") + "\n";
        return reply;
    }
    if (command == "keys") {
        // No argument means 0, which handles what has arrived without waiting for more. A
        // malformed count gives no value and is refused below.
        auto wanted = count == 1 ? number(arguments[0]) : std::optional<std::int64_t>(0);
        if (count > 1 || !wanted)
            return fail("usage: keys [<count>]");
        // number() never returns a negative value, so the cast cannot wrap round to a huge count.
        from(m_finder.keys(static_cast<std::size_t>(*wanted), 10));
        if (auto* outcomes = reply.value.find("outcomes"); reply.ok && outcomes && outcomes->array()) {
            for (auto& outcome : *outcomes->array()) {
                // Each outcome prints its command first, then indented lines for what it created
                // and for its errors; both can appear, since a paste may succeed for some items
                // and fail for others.
                reply.text += text(outcome.find("command")) + "\n";
                if (auto* created = outcome.find("created"); created && created->array()) {
                    for (auto& path : *created->array())
                        reply.text += "  created " + text(&path) + "\n";
                }
                if (auto* errors = outcome.find("errors"); errors && errors->array()) {
                    for (auto& message : *errors->array())
                        reply.text += "  error: " + text(&message) + "\n";
                }
            }
        }
        return reply;
    }
    if (command == "wait-idle") {
        if (count)
            return fail("usage: wait-idle");
        return from(m_finder.waitIdle());
    }
    if (command == "status") {
        from(m_finder.status());
        reply.text = fmt::format("plug-in: {} ({})\n", text(reply.value.find("plugin")),
            reply.value.find("pluginRunning")->toBool().value_or(false) ? "running" : "not running");
        return reply;
    }
    if (command == "help") {
        reply.text = usage();
        return reply;
    }
    if (command == "quit") {
        if (count)
            return fail("usage: quit");
        // The Finder is not touched here; the caller has to look at this flag and stop.
        reply.quit = true;
        return reply;
    }
    return fail("unknown command '" + command + "' (try help)");
}
