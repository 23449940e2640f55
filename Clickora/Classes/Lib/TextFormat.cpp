/*
 * Plain text substitution that returns new strings and leaves its inputs alone.
 */
#include "TextFormat.h"

std::string replacingOccurrences(std::string_view text, std::string_view target, std::string_view replacement)
{
    // An empty target matches everywhere without moving start forward, so the loop below would
    // never end.
    if (target.empty())
        return std::string(text);
    std::string result;
    std::size_t start = 0;
    for (auto found = text.find(target); found != std::string_view::npos; found = text.find(target, start)) {
        result.append(text.substr(start, found - start)).append(replacement);
        // Continues behind the match in the original text, so replacements are not searched again:
        // "a" to "aa" turns "aba" into "aabaa".
        start = found + target.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string formatWith(std::string_view format, std::string_view argument)
{
    auto found = format.find("%@");
    if (found == std::string_view::npos)
        return std::string(format);
    return std::string(format.substr(0, found)).append(argument).append(format.substr(found + 2));
}
