/*
 * Gives plain strings the path and URL operations of NSString and NSURL, mostly by passing the
 * call straight on. Two functions do their own work: shellFilePath quotes one path for a shell,
 * and parseFilePaths reads quoted words back into paths. The parser goes through the text byte by
 * byte in one of three quoting states, collects words, and only then splits them at line breaks.
 */
#include "String+Path.h"

#include "NSString.h"

namespace String {

std::string pathExtension(std::string_view path) { return NSString::pathExtension(path); }
std::string lastPathComponent(std::string_view path) { return NSString::lastPathComponent(path); }
std::string deletingPathExtension(std::string_view path) { return NSString::deletingPathExtension(path); }
std::string deletingLastPathComponent(std::string_view path) { return NSString::deletingLastPathComponent(path); }
std::vector<std::string> pathComponents(std::string_view path) { return NSString::pathComponents(path); }
std::string resolvingSymlinksInPath(std::string_view path) { return NSString::resolvingSymlinksInPath(path); }

std::string appendingPathComponent(std::string_view path, std::string_view component)
{
    return NSString::appendingPathComponent(path, component);
}

std::optional<std::string> appendingPathExtension(std::string_view path, std::string_view extension)
{
    return NSString::appendingPathExtension(path, extension);
}

std::shared_ptr<NSURL> fileUrl(std::string_view path) { return NSURL::fileURLWithPath(path); }
std::shared_ptr<NSURL> url(std::string_view text) { return NSURL::URLWithString(text); }

std::string shellFilePath(std::string_view path)
{
    // Inside single quotes the shell treats every character literally except the quote itself, so
    // each one closes the quotation, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    std::string quoted = "'";
    quoted.reserve(path.size() + 2);
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::vector<std::string> parseFilePaths(std::string_view text)
{
    enum class State { Outside, SingleQuoted, DoubleQuoted };
    State state = State::Outside;
    std::vector<std::string> words;
    std::string word;
    bool inWord = false; // a quotation starts a word even when it stays empty
    // Does nothing between words, so runs of blanks produce no empty words. The clear puts the
    // moved-from string back into a known state.
    auto endWord = [&] {
        if (inWord)
            words.push_back(std::move(word));
        word.clear();
        inWord = false;
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (state) {
        case State::Outside:
            if (c == ' ' || c == '\t' || c == '\n')
                endWord();
            else if (c == '\\') {
                // A backslash makes the next byte literal, blanks and quotes included. Before a
                // newline both vanish, and the word neither ends nor starts there.
                if (i + 1 == text.size()) {
                    // A backslash closing the text escapes nothing; it stays a character.
                    word += c;
                    inWord = true;
                } else if (text[i + 1] == '\n')
                    ++i;
                else {
                    // The increment also consumes the escaped byte, so the loop does not read it
                    // again as a quote or separator.
                    word += text[++i];
                    inWord = true;
                }
            } else if (c == '\'') {
                state = State::SingleQuoted;
                inWord = true;
            } else if (c == '"') {
                state = State::DoubleQuoted;
                inWord = true;
            } else {
                word += c;
                inWord = true;
            }
            break;
        case State::SingleQuoted:
            // No escapes here: a backslash is an ordinary character until the closing quote.
            if (c == '\'')
                state = State::Outside;
            else
                word += c;
            break;
        case State::DoubleQuoted:
            // A backslash escapes only the five characters listed; before any other it is kept, so
            // "a\b" stays three characters. An escaped newline is dropped.
            if (c == '"')
                state = State::Outside;
            else if (c == '\\' && i + 1 < text.size()
                && std::string_view("\"\\$`\n").find(text[i + 1]) != std::string_view::npos) {
                if (text[++i] != '\n')
                    word += text[i];
            } else
                word += c;
            break;
        }
    }
    // Words already completed are given up too, so the caller never gets part of a list.
    if (state != State::Outside)
        return {};
    // The last word usually has no separator after it, so it is closed here.
    endWord();

    std::vector<std::string> paths;
    for (const auto& each : words) {
        // Only quoted newlines are still inside words. A word holding a, two newlines and b gives
        // the paths a and b; an empty quoted word gives none.
        std::size_t start = 0;
        while (start <= each.size()) {
            auto lineBreak = each.find('\n', start);
            auto end = lineBreak == std::string::npos ? each.size() : lineBreak;
            if (end > start)
                paths.push_back(each.substr(start, end - start));
            if (lineBreak == std::string::npos)
                break;
            start = lineBreak + 1;
        }
    }
    return paths;
}

} // namespace String
