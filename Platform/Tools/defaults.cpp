// Stand-in of the defaults command:
//
//   defaults read -g|-globalDomain|NSGlobalDomain [key]
//   defaults read <domain> [key]
//   defaults import <domain> <property-list file>
//
// read prints a value in the old-style property-list form (texts bare when they need no quotes, Booleans as 1
// or 0); a missing key is reported on standard error with exit status 1. import stores every key of the file's
// dictionary in the domain (keys it does not name stay).
#include "NSUserDefaults.h"
#include "PropertyList.h"

#include <cctype>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Decides whether a text can stand without quotes: it needs at least one character, and each must
// be a letter, a digit or one of _ . / -. The empty text is refused because printed bare it would
// vanish, leaving "key = ;".
bool isBare(const std::string& text)
{
    if (text.empty())
        return false;
    // The loop variable is unsigned because std::isalnum is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    for (unsigned char c : text) {
        if (!std::isalnum(c) && c != '_' && c != '.' && c != '/' && c != '-')
            return false;
    }
    return true;
}

std::string quoted(const std::string& text)
{
    if (isBare(text))
        return text;
    std::string result = "\"";
    for (char c : text) {
        // A quote or backslash inside the text gets a backslash in front, so it can't be taken for
        // the end of the quoted text: a"b becomes "a\"b".
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

// Calls itself for nested containers with depth one higher. Entries are indented by 4 * (depth +
// 1) blanks and the closing bracket by 4 * depth, so at depth 1 entries start after 8 blanks and
// the bracket after 4. The opening bracket gets no indent, since it follows "key = " or the indent
// the caller has written.
std::string render(const Value& value, int depth)
{
    std::string indent(4 * (depth + 1), ' ');
    std::string closing(4 * depth, ' ');
    if (auto* array = value.array()) {
        std::string result = "(\n";
        // Commas separate array elements, so the last has none; dictionary entries below each end
        // with a semicolon instead.
        for (std::size_t i = 0; i < array->size(); ++i)
            result += indent + render((*array)[i], depth + 1) + (i + 1 < array->size() ? ",\n" : "\n");
        return result + closing + ")";
    }
    if (auto* dictionary = value.dictionary()) {
        std::string result = "{\n";
        for (auto& [key, entry] : *dictionary)
            result += indent + quoted(key) + " = " + render(entry, depth + 1) + ";\n";
        return result + closing + "}";
    }
    // A text asked for by its key prints raw, so a script gets the exact value; inside a container
    // it is quoted where needed.
    if (auto* text = value.string())
        return depth == 0 ? *text : quoted(*text);
    if (auto* data = value.data()) {
        std::string hex;
        for (auto byte : *data)
            hex += fmt::format("{:02x}", static_cast<unsigned>(byte));
        return "{length = " + std::to_string(data->size()) + ", bytes = 0x" + hex + "}";
    }
    // Booleans are tested ahead of the numbers, so they print as 1 or 0 whatever the number
    // conversions make of them.
    if (value.isBool())
        return value.toBool().value_or(false) ? "1" : "0";
    // A Real skips this branch even if it converts to an integer, so 1.5 keeps its fraction and is
    // printed below.
    if (auto integer = value.toInt64(); integer && value.type() != Value::Type::Real)
        return std::to_string(*integer);
    if (auto real = value.toDouble())
        return fmt::format("{}", *real);
    return "";
}

int importFile(const std::string& domain, const std::string& path)
{
    auto defaults = NSUserDefaults::initWithSuiteName(domain);
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Reading through streambuf iterators leaves the stream's state alone, so this test tells
    // whether the file opened, not whether its end was reached.
    auto value = file ? PropertyList::decode(bytes) : std::nullopt;
    // The pointer refers into value, which has to outlive the loop below.
    auto* dictionary = value ? value->dictionary() : nullptr;
    if (!defaults || !dictionary) {
        std::fprintf(stderr, "Could not import %s into %s\n", path.c_str(), domain.c_str());
        return 1;
    }
    for (auto& [key, entry] : *dictionary)
        defaults->setObject(entry, key);
    return defaults->synchronize() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    constexpr const char* usage = "Usage: defaults read <domain>|-g [key]\n       defaults import <domain> <file>\n";
    if (argc == 2 && std::string(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "import")
        return importFile(argv[2], argv[3]);
    // The count is tested first, so argv[1] isn't read when no argument was given. An import with
    // the wrong number of arguments also ends here.
    if (argc < 3 || std::string(argv[1]) != "read") {
        std::fputs(usage, stderr);
        return 1;
    }
    std::string domain = argv[2];
    bool global = domain == "-g" || domain == "-globalDomain" || domain == NSUserDefaults::kGlobalDomain;
    auto defaults = global ? NSUserDefaults::globalDomainDefaults() : NSUserDefaults::initWithSuiteName(domain);
    if (!defaults) {
        std::fprintf(stderr, "\nDomain %s does not exist\n", domain.c_str());
        return 1;
    }
    if (argc < 4) {
        std::puts(render(Value(defaults->dictionaryRepresentation()), 0).c_str());
        return 0;
    }
    std::string key = argv[3];
    auto value = defaults->objectForKey(key);
    if (!value) {
        std::fprintf(stderr, "\nThe domain/default pair of (%s, %s) does not exist\n",
            global ? "kCFPreferencesAnyApplication" : domain.c_str(), key.c_str());
        return 1;
    }
    std::puts(render(*value, 0).c_str());
    return 0;
}
