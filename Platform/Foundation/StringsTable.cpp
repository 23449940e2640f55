/*
 * Turns the bytes of a strings table into a map from key to text. parse() tries the formats in a
 * fixed order: a binary property list is known by its first bytes, and anything else is brought to
 * UTF-8 and checked before it is taken as an XML property list or handed to TextParser. That
 * parser is a cursor over the text: its read steps move m_position forward and report failure with
 * nullopt or false, which ends the whole parse. load() wraps this for files and turns failure into
 * an empty table.
 */
#include "StringsTable.h"
#include "NSString.h"

#include "PropertyList.h"

#include <fstream>
#include <iterator>

namespace {

bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Strict conversion: an odd byte count, a high surrogate without its partner or a lone low
// surrogate fails the whole text. The byte-order mark must already be cut off, or it would come
// out as a character.
std::optional<std::string> utf16ToUTF8(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2)
        return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](size_t i) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[i]);
        auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        if (isHighSurrogate(unit)) {
            // i + 3 is the last byte of the partner unit, so this bound has to be tested before
            // unitAt(i + 2) reads it.
            if (i + 3 >= bytes.size() || !isLowSurrogate(unitAt(i + 2)))
                return std::nullopt;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (isLowSurrogate(unit)) {
            return std::nullopt;
        }
        NSString::appendUTF8(out, unit);
    }
    return out;
}

bool isValidUTF8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length of the sequence; 0 marks a byte that
        // cannot start one, such as a stray continuation byte 0x80.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (!length || i + length > text.size())
            return false;
        // The mask keeps the payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. For C3 A9
        // this gives 3, and the loop then makes 3 << 6 | 0x29 = 0xE9.
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // The smallest code each length may carry, indexed by length. It refuses overlong forms:
        // C0 80 decodes to 0, which is below 0x80.
        static constexpr char32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The old-style text form: [ "{" ] { key [ "=" value ] ";" } [ "}" ].
class TextParser {
public:
    // Keeps only a view, so the text must outlive the parser.
    explicit TextParser(std::string_view text)
        : m_text(text)
    {
    }

    // Meant to be called once per parser, since m_position is not set back to the start.
    std::optional<StringsTable::Entries> parse()
    {
        StringsTable::Entries entries;
        if (!skipSpace())
            return std::nullopt;
        bool braced = peek('{');
        if (braced)
            ++m_position;
        while (true) {
            if (!skipSpace())
                return std::nullopt;
            if (atEnd())
                break;
            // Without an opening brace, a '}' falls through to readString(), which rejects it
            // because it is no word character.
            if (braced && peek('}')) {
                ++m_position;
                if (!skipSpace())
                    return std::nullopt;
                if (!atEnd())
                    return std::nullopt;
                return entries;
            }
            auto key = readString();
            if (!key || !skipSpace())
                return std::nullopt;
            std::string value;
            if (peek('=')) {
                ++m_position;
                if (!skipSpace())
                    return std::nullopt;
                auto read = readString();
                if (!read || !skipSpace())
                    return std::nullopt;
                value = std::move(*read);
            } else {
                value = *key; // "key"; stands for "key" = "key";
            }
            if (!peek(';'))
                return std::nullopt;
            ++m_position;
            // A repeated key keeps its last value. The key can be moved from here because the
            // short form has already copied it into value.
            entries[std::move(*key)] = std::move(value);
        }
        // Reached only at the end of the text: the opening brace was never closed, so the entries
        // read so far are dropped.
        if (braced)
            return std::nullopt;
        return entries;
    }

private:
    bool atEnd() const { return m_position >= m_text.size(); }
    bool peek(char c) const { return !atEnd() && m_text[m_position] == c; }

    // Skips white space and comments; false on an unterminated block comment.
    bool skipSpace()
    {
        while (!atEnd()) {
            char c = m_text[m_position];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++m_position;
            } else if (m_text.substr(m_position, 2) == "/*") {
                auto end = m_text.find("*/", m_position + 2);
                if (end == std::string_view::npos)
                    return false;
                m_position = end + 2;
            } else if (m_text.substr(m_position, 2) == "//") {
                auto end = m_text.find('\n', m_position);
                m_position = end == std::string_view::npos ? m_text.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    static bool isWordCharacter(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
            || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    std::optional<std::string> readString()
    {
        if (peek('"'))
            return readQuoted();
        size_t start = m_position;
        while (!atEnd() && isWordCharacter(m_text[m_position]))
            ++m_position;
        // An unquoted string needs at least one character, while a quoted one may be empty.
        if (m_position == start)
            return std::nullopt;
        return std::string(m_text.substr(start, m_position - start));
    }

    // Takes exactly the given number of digits. The length is checked first, so the loop cannot
    // run past the end of the text.
    std::optional<unsigned> readHex(size_t digits)
    {
        if (m_position + digits > m_text.size())
            return std::nullopt;
        unsigned value = 0;
        for (size_t i = 0; i < digits; ++i) {
            char c = m_text[m_position++];
            unsigned digit = (c >= '0' && c <= '9') ? c - '0'
                : (c >= 'a' && c <= 'f')            ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')            ? c - 'A' + 10
                                                    : 16;
            if (digit == 16)
                return std::nullopt;
            value = value << 4 | digit;
        }
        return value;
    }

    std::optional<std::string> readQuoted()
    {
        ++m_position; // opening quote
        std::string out;
        while (true) {
            if (atEnd())
                return std::nullopt;
            char c = m_text[m_position++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            char escape = m_text[m_position++];
            switch (escape) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
            case 'u': {
                auto unit = readHex(4);
                if (!unit)
                    return std::nullopt;
                char32_t code = *unit;
                if (isHighSurrogate(code)) {
                    // A pair of escapes spells a character outside the basic plane.
                    if (m_text.substr(m_position, 2) != "\\U" && m_text.substr(m_position, 2) != "\\u")
                        return std::nullopt;
                    // readHex() reads digits only, so the prefix of the second escape is stepped
                    // over here: \UD83D\UDE00 becomes the single character U+1F600.
                    m_position += 2;
                    auto low = readHex(4);
                    if (!low || !isLowSurrogate(*low))
                        return std::nullopt;
                    code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                } else if (isLowSurrogate(code)) {
                    return std::nullopt;
                }
                NSString::appendUTF8(out, code);
                break;
            }
            default:
                // Takes up to three octal digits: \101 goes through 1 and 8 to 65, the letter A.
                // Values above 0x7F are refused, because as single bytes they would break the
                // UTF-8 of the result; \200 is 128 and fails.
                if (escape >= '0' && escape <= '7') {
                    unsigned value = escape - '0';
                    for (int i = 0; i < 2 && !atEnd() && m_text[m_position] >= '0' && m_text[m_position] <= '7'; ++i)
                        value = value << 3 | (m_text[m_position++] - '0');
                    if (value > 0x7F)
                        return std::nullopt;
                    out += static_cast<char>(value);
                } else {
                    out += escape; // \" \\ \' and any other character stand for themselves
                }
            }
        }
    }

    std::string_view m_text;
    size_t m_position { 0 };
};

// A single element that is not a string refuses the whole dictionary, so callers never get a table
// with entries left out.
std::optional<StringsTable::Entries> fromPropertyList(std::string_view bytes)
{
    auto value = PropertyList::decode(bytes);
    if (!value || !value->isDictionary())
        return std::nullopt;
    StringsTable::Entries entries;
    for (auto& [key, element] : *value->dictionary()) {
        if (!element.isString())
            return std::nullopt;
        entries[key] = *element.string();
    }
    return entries;
}

// Cannot mistake the text form for XML, because no key, brace or comment there starts with '<'.
bool looksLikeXMLPropertyList(std::string_view text)
{
    auto start = text.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && (text.substr(start, 5) == "<?xml" || text.substr(start, 6) == "<plist");
}

} // namespace

namespace StringsTable {

std::optional<Entries> parse(std::string_view bytes)
{
    // substr() clamps to the available length, so input shorter than a signature simply compares
    // unequal.
    if (bytes.substr(0, 6) == "bplist")
        return fromPropertyList(bytes);

    std::string text;
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        // The big-endian mark starts with FE and the little-endian one with FF.
        auto converted = utf16ToUTF8(bytes.substr(2), bytes[0] == '\xFE');
        if (!converted)
            return std::nullopt;
        text = std::move(*converted);
    } else {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        text = std::string(bytes);
    }
    // TextParser copies quoted bytes through unchecked, so malformed UTF-8 has to be stopped
    // before it.
    if (!isValidUTF8(text))
        return std::nullopt;
    if (looksLikeXMLPropertyList(text))
        return fromPropertyList(text);
    return TextParser(text).parse();
}

Entries load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return {};
    // The caller cannot tell a malformed file from one that holds no entries.
    return parse(bytes).value_or(Entries {});
}

} // namespace StringsTable
