/*
 * Runs alerts, panels and menus as text dialogs. Each present method prints its description, then
 * loops over ask, which prompts, reads one line through readLine and trims it, until the answer is
 * valid or the input ends. Callers depend on the difference between an empty string, meaning a
 * blank line, and nullopt, meaning no more input. The helpers convert typed text into numbers,
 * file URLs and menu title paths.
 */
#include "ConsolePresenter.h"

#include "MenuDescription.h"
#include "NSMenu.h"
#include "NSString.h"

#include <cerrno>
#include <charconv>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <unistd.h>

namespace {

// Carriage returns are stripped as well, so input with CRLF line ends compares like any other.
// Text made only of blanks becomes empty and so counts as a blank answer.
std::string trimmed(const std::string& text)
{
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::optional<long> parseNumber(const std::string& text)
{
    long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text has to be consumed: "2x" and an empty string are rejected, not read as 2 or
    // 0. Overflow is reported through the error code.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

const char* styleName(NSAlertStyle style)
{
    switch (style) {
    case NSAlertStyle::informational:
        return "informational";
    case NSAlertStyle::critical:
        return "critical";
    case NSAlertStyle::warning:
        break;
    }
    // Warning is reached by leaving the switch, so the function also returns a name for a value
    // outside the enumeration.
    return "warning";
}

// Absolute paths are kept. Relative ones are joined to the panel's folder, or to the working
// directory when the panel has none: "a.txt" in "/tmp" becomes "/tmp/a.txt".
std::shared_ptr<NSURL> answerURL(const std::string& text, const PanelPresentation& panel)
{
    std::string path = text;
    if (!path.empty() && path.front() != '/') {
        std::string base;
        // getcwd with a null buffer allocates the result itself, hence the free below. If it
        // fails, the base stays empty.
        if (panel.directoryURL)
            base = panel.directoryURL->path();
        else if (char* cwd = getcwd(nullptr, 0)) {
            base = cwd;
            free(cwd);
        }
        path = NSString::appendingPathComponent(base, path);
    }
    return NSURL::fileURLWithPath(path);
}

void printMenu(std::ostream& out, const NSMenu& menu, const std::string& prefix, int depth)
{
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    for (long index = 0; index < menu.numberOfItems(); ++index) {
        auto item = menu.itemAtIndex(index);
        if (item->isHidden())
            continue;
        // Numbers come from the real index, hidden items included, because titlesOfNumber uses
        // them as indexes. If the second of three items is hidden, the list shows 1 and 3.
        auto number = prefix + std::to_string(index + 1);
        if (item->isSeparatorItem()) {
            out << indent << number << "  ---\n";
            continue;
        }
        out << indent << number << "  " << item->title();
        if (item->submenu())
            out << " >";
        if (item->state() == NSControlStateValueOn)
            out << " [checked]";
        if (!item->isEnabled())
            out << " (disabled)";
        out << "\n";
        // The item's number becomes the prefix of its submenu, so the first entry under item 2
        // prints as 2.1, indented by two more spaces.
        if (item->submenu())
            printMenu(out, *item->submenu(), number + ".", depth + 1);
    }
}

// The titles down to the item numbered like "2.1", or nullopt when no such item can be chosen.
std::optional<std::vector<std::string>> titlesOfNumber(const NSMenu& top, const std::string& number)
{
    std::vector<std::string> titles;
    const NSMenu* menu = &top;
    NSMenuItemRef item;
    size_t start = 0;
    // Equality is let through so that a trailing dot is caught: for "2." the last pass parses an
    // empty part and fails. For "2.1" the first pass takes index 1 and enters its submenu, the
    // second takes index 0 there.
    while (start <= number.size()) {
        auto end = number.find('.', start);
        auto part = parseNumber(number.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // A null menu here means the previous item had no submenu although the number goes on.
        if (!menu || !part)
            return std::nullopt;
        item = menu->itemAtIndex(*part - 1);
        if (!item || item->isHidden() || item->isSeparatorItem())
            return std::nullopt;
        titles.push_back(item->title());
        menu = item->submenu().get();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The answer is a path of titles, not an item, so the path must lead back to this very item.
    // Where equal titles would resolve to another one, the choice is refused. An item that opens a
    // submenu is no choice either.
    if (!item || !item->isEnabled() || item->hasSubmenu() || top.itemAtTitlePath(titles) != item)
        return std::nullopt;
    return titles;
}

}

ConsolePresenter::ConsolePresenter()
    : ConsolePresenter(Options {})
{
}

ConsolePresenter::ConsolePresenter(Options options)
    : m_options(options)
{
    // A null stream falls back to standard output, because out() dereferences the pointer
    // unchecked.
    if (!m_options.output)
        m_options.output = &std::cout;
}

std::optional<std::string> ConsolePresenter::readLine()
{
    std::string line;
    while (true) {
        char character = 0;
        // Reading one byte at a time takes nothing past the newline from the descriptor, so the
        // rest stays there for the next question or another reader.
        auto count = ::read(m_options.inputDescriptor, &character, 1);
        // A signal may interrupt the read before any byte arrives; that is not the end of the
        // input.
        if (count < 0 && errno == EINTR)
            continue;
        // A last line without a newline is still delivered, and the following call then reports
        // the end. Read errors, such as those from descriptor -1, are treated the same way.
        if (count <= 0)
            return line.empty() ? std::nullopt : std::optional(line);
        if (character == '\n')
            return line;
        line.push_back(character);
    }
}

std::optional<std::string> ConsolePresenter::ask(const std::string& prompt)
{
    out() << prompt << std::flush;
    auto line = readLine();
    // Answers that nobody typed are shown, so the transcript reads as a dialog.
    if (line && !isatty(m_options.inputDescriptor))
        out() << *line << "\n" << std::flush;
    // Trimming happens after the echo, so the transcript shows the line as it was read.
    return line ? std::optional(trimmed(*line)) : std::nullopt;
}

AlertAnswer ConsolePresenter::presentAlert(const AlertPresentation& alert)
{
    out() << fmt::format("== {} ({}) ==\n", alert.sheetWindow ? "Sheet alert" : "Alert", styleName(alert.style));
    out() << alert.messageText << "\n";
    if (!alert.informativeText.empty())
        out() << alert.informativeText << "\n";
    if (alert.accessoryView)
        out() << "(with an accessory view)\n";
    std::vector<std::string> buttons = alert.buttons;
    // An alert without buttons gets one, which keeps buttons.front() below valid and gives the
    // default answer a name.
    if (buttons.empty())
        buttons.push_back("OK");
    for (size_t index = 0; index < buttons.size(); ++index)
        out() << fmt::format("  {}) {}\n", index + 1, buttons[index]);

    // Starts out as the default answer: first button, check box unchanged. Running out of input or
    // pressing return can then use it as it stands.
    AlertAnswer answer { NSAlertFirstButtonReturn, alert.suppressionChecked };
    while (true) {
        auto line = ask(fmt::format("Button [1]: "));
        if (!line) {
            out() << fmt::format("\nNo input: taking the default button \"{}\".\n", buttons.front());
            // Returns at once without asking about the check box, as no further input can come.
            return answer;
        }
        if (line->empty())
            break;
        auto number = parseNumber(*line);
        if (number && *number >= 1 && *number <= static_cast<long>(buttons.size())) {
            // Responses count up from the first button's code, so typing 2 returns
            // NSAlertFirstButtonReturn + 1.
            answer.response = NSAlertFirstButtonReturn + *number - 1;
            break;
        }
        out() << fmt::format("Please answer a number from 1 to {}.\n", buttons.size());
    }
    if (!alert.showsSuppressionButton)
        return answer;
    while (true) {
        auto line = ask(fmt::format("Check box \"{}\" is {}; on/off [keep]: ", alert.suppressionTitle,
            answer.suppressionChecked ? "on" : "off"));
        if (!line) {
            out() << "\nNo input: keeping the check box as it is.\n";
            return answer;
        }
        if (line->empty())
            return answer;
        // The comparison is exact and case-sensitive; "On" is asked again.
        if (*line == "on" || *line == "off") {
            answer.suppressionChecked = *line == "on";
            return answer;
        }
        out() << "Please answer on or off.\n";
    }
}

PanelAnswer ConsolePresenter::presentPanel(const PanelPresentation& panel)
{
    bool isOpen = panel.kind == PanelPresentation::Kind::open;
    out() << fmt::format("== {}{} ==\n", isOpen ? "Open panel" : "Save panel", panel.sheetWindow ? " (sheet)" : "");
    for (auto* text : { &panel.title, &panel.message, &panel.prompt }) {
        if (!text->empty())
            out() << *text << "\n";
    }
    if (panel.directoryURL)
        out() << "Folder: " << panel.directoryURL->path() << "\n";
    if (isOpen) {
        std::vector<std::string> kinds;
        if (panel.canChooseFiles)
            kinds.push_back("files");
        if (panel.canChooseDirectories)
            kinds.push_back("folders");
        out() << fmt::format("Chooses {} {}\n", panel.allowsMultipleSelection ? "several" : "one of",
            kinds.empty() ? std::string("nothing") : fmt::format("{}", fmt::join(kinds, " or ")));
    } else
        out() << fmt::format("Name: {}\n", panel.nameFieldStringValue);
    if (!panel.allowedFileTypes.empty())
        out() << fmt::format("Types: {}\n", fmt::join(panel.allowedFileTypes, ", "));

    // Both ways of cancelling return an empty PanelAnswer; only the message differs.
    auto cancelled = [&](bool noInput) {
        out() << (noInput ? "\nNo input: cancelling the panel.\n" : "Cancelled.\n");
        return PanelAnswer {};
    };
    while (true) {
        // Declared inside the loop, so a refused selection is dropped whole and the next round
        // starts empty.
        std::vector<std::shared_ptr<NSURL>> urls;
        if (isOpen) {
            bool several = panel.allowsMultipleSelection;
            auto line
                = ask(several ? "Paths, one per line, an empty line ends (none cancels): " : "Path (empty cancels): ");
            if (!line)
                return cancelled(true);
            // Once a path has been entered, the end of the input closes the list just like an
            // empty line, and the paths so far are used. Only an end before the first path cancels
            // for lack of input.
            while (line && !line->empty()) {
                urls.push_back(answerURL(*line, panel));
                if (!several)
                    break;
                line = ask("Path: ");
            }
            if (urls.empty())
                return cancelled(false);
        } else {
            auto line = ask(fmt::format("Name or path [{}] (\"-\" cancels): ", panel.nameFieldStringValue));
            if (!line)
                return cancelled(true);
            // An empty line already stands for the proposed name, so cancelling a save panel needs
            // its own sign.
            if (*line == "-")
                return cancelled(false);
            urls.push_back(answerURL(line->empty() ? panel.nameFieldStringValue : *line, panel));
        }
        // The panel judges the complete selection. If it gives a reason, that is printed and the
        // question is repeated.
        auto refusal = panel.refusalOf(urls);
        if (!refusal)
            return { std::move(urls) };
        out() << "Refused: " << *refusal << ".\n";
    }
}

MenuAnswer ConsolePresenter::presentMenu(const MenuPresentation& presentation)
{
    if (!presentation.menu)
        return std::nullopt;
    auto& menu = *presentation.menu;
    out() << fmt::format(
        "== Menu \"{}\" at ({}, {}) ==\n", menu.title(), presentation.location.x, presentation.location.y);
    printMenu(out(), menu, "", 0);
    while (true) {
        auto line = ask("Item number, like 2 or 2.1 (empty for none): ");
        // The end of the input and an empty line both dismiss the menu; only the first is
        // announced.
        if (!line) {
            out() << "\nNo input: closing the menu without a choice.\n";
            return std::nullopt;
        }
        if (line->empty())
            return std::nullopt;
        // Yields the titles from the top menu down to the item; nullopt covers malformed numbers
        // as well as items that cannot be chosen.
        if (auto titles = titlesOfNumber(menu, *line))
            return titles;
        out() << "That is no item you can choose.\n";
    }
}
