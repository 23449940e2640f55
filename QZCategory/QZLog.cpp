/*
 * Turns a list of values into one log message and sends it to the system log. QZLog renders each
 * item through renderItem, which picks the dictionary, array, data or plain form; nested
 * collections come back through renderNested, which limits the depth. Strings are escaped on the
 * way, and the style's mark and the optional call position are added last. The two atomic switches
 * are the only state shared between calls.
 */
#include "QZLog.h"

#include "NSBundle.h"
#include "NSJSONSerialization.h"
#include "NSProcessInfo.h"
#include "NSString.h"
#include "Other/Macro/AppInfo.h"
#include "SystemLog.h"

#include <algorithm>
#include <fmt/format.h>
#include <memory>

std::atomic<bool> QZ_LOG_RELEASE { false };
std::atomic<bool> QZ_LOG_MORE { false };

namespace {

// Collections nested deeper than this are not descended into.
constexpr unsigned kMaximumDepth = 255;

// The main bundle's identifier; the application's name when the bundle has none.
std::string subsystem()
{
    if (auto identifier = NSBundle::mainBundle()->bundleIdentifier(); identifier && !identifier->empty())
        return *identifier;
    return kApp_Name();
}

std::string tabs(unsigned depth) { return std::string(depth, '\t'); }

// A text as it is logged: control characters escaped ("\n", "\x1b", ...), so that no value can break the
// rendering's lines or drive a terminal. A top-level text keeps its line breaks and tabs, which callers use
// for layout; the system log indents continuation lines, so they still forge no entry.
std::string escaped(const std::string& text, bool keepLayout = false)
{
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: bytes from 0x80 up pass the first test, so multi-byte UTF-8
    // characters stay whole. As signed chars they would be negative and come out as hex escapes.
    for (unsigned char c : text) {
        if ((c >= 0x20 && c != 0x7F) || (keepLayout && (c == '\n' || c == '\t')))
            out += static_cast<char>(c);
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += fmt::format("\\x{:02x}", c);
    }
    return out;
}

// The description of a value, its text escaped when it is a string.
std::string describe(const Value& value, bool keepLayout = false)
{
    return value.string() ? escaped(*value.string(), keepLayout) : value.description();
}

// Declared ahead because arrays and dictionaries render each other through renderNested and
// renderData.
std::string renderArray(const Array& array, unsigned depth);
std::string renderDictionary(const Dictionary& dictionary, unsigned depth);

// Puts a rendered collection on one line. Line breaks inside its strings were already escaped to a
// backslash and an n, so only the layout's own breaks become spaces.
std::string flattened(std::string text)
{
    std::erase(text, '\t');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Tries the most readable form first: a JSON array or object, then UTF-8 text, then the value's
// own description. JSON that is a single number or string falls through to the text form.
std::string renderData(const Data& data)
{
    if (auto json = NSJSONSerialization::JSONObjectWithData(data)) {
        if (auto* array = json->array())
            return "DATA:【 " + flattened(renderArray(*array, 0)) + " 】";
        if (auto* dictionary = json->dictionary())
            return "DATA:【 " + flattened(renderDictionary(*dictionary, 0)) + " 】";
    }
    if (std::string_view text(reinterpret_cast<const char*>(data.data()), data.size()); NSString::isValidUTF8(text))
        return "DATA:【 " + escaped(std::string(data.begin(), data.end())) + " 】";
    return Value(data).description();
}

// The value must be an array or a dictionary, as anything else would dereference a null pointer.
// The outermost collection has depth 0, so depths 0 to 255 are rendered and one at 256 becomes a
// short placeholder.
std::string renderNested(const Value& value, unsigned depth)
{
    if (depth > kMaximumDepth)
        return value.isArray() ? "[…]" : "{…}";
    return value.isArray() ? renderArray(*value.array(), depth) : renderDictionary(*value.dictionary(), depth);
}

// Rows sit one tab deeper than the brackets around them, and the last has no comma. With no rows
// the text is empty, so an empty array renders as its two brackets on separate lines.
std::string renderRows(const std::vector<std::string>& rows, unsigned depth)
{
    std::string text;
    for (size_t index = 0; index < rows.size(); ++index) {
        text += tabs(depth) + "\t" + rows[index];
        text += index + 1 < rows.size() ? ",\n" : "\n";
    }
    return text;
}

std::string renderDictionary(const Dictionary& dictionary, unsigned depth)
{
    std::vector<std::string> rows;
    rows.reserve(dictionary.size());
    for (auto& [key, value] : dictionary) {
        // An empty key is shown as nothing at all before the colon, not as a pair of quotes.
        std::string keyText = key.empty() ? std::string() : "\"" + escaped(key) + "\"";
        std::string valueText;
        if (auto* string = value.string())
            valueText = "\"" + escaped(*string) + "\"";
        else if (value.isBool())
            valueText = *value.toBool() ? "true" : "false";
        else if (value.isDictionary() || value.isArray())
            valueText = renderNested(value, depth + 1);
        else if (auto* data = value.data())
            valueText = renderData(*data);
        else
            valueText = value.description(); // an absent value describes itself as "nil"
        rows.push_back(keyText + ": " + valueText);
    }
    return "{\n" + renderRows(rows, depth) + tabs(depth) + "}";
}

// Strings in an array are escaped but not quoted, unlike dictionary values. The elements "a" and
// true give a row with a and a comma, then a row with true.
std::string renderArray(const Array& array, unsigned depth)
{
    std::vector<std::string> rows;
    rows.reserve(array.size());
    for (auto& element : array) {
        if (element.isDictionary() || element.isArray())
            rows.push_back(renderNested(element, depth + 1));
        else if (element.isBool())
            rows.push_back(*element.toBool() ? "true" : "false");
        else if (auto* data = element.data())
            rows.push_back(renderData(*data));
        else
            rows.push_back(describe(element));
    }
    return "[\n" + renderRows(rows, depth) + tabs(depth) + "]";
}

std::string renderItem(const Value& item)
{
    if (auto* dictionary = item.dictionary())
        return renderDictionary(*dictionary, 0);
    if (auto* array = item.array())
        return renderArray(*array, 0);
    if (auto* data = item.data())
        return renderData(*data);
    // Only a string passed directly as an item keeps its line breaks and tabs; strings inside
    // collections have them escaped.
    return describe(item, true);
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". A lone "/" and a path without a slash
// come back unchanged.
std::string_view lastPathComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

} // namespace

std::string __QZLogStyle::mark() const
{
    switch (m_kind) {
    case Kind::Number:
        // The digit followed by U+FE0F and U+20E3 shows as a keycap, so 7 gives 7️⃣. Ten has its
        // own symbol; negative numbers and those above 10 share 🔢.
        if (m_number >= 0 && m_number <= 9)
            return std::string(1, static_cast<char>('0' + m_number)) + "\uFE0F\u20E3";
        return m_number == 10 ? "🔟" : "🔢";
    case Kind::Emoji:
        return m_emoji;
    case Kind::Default:
        return {};
    case Kind::Success:
        return "✅";
    case Kind::Failure:
        return "❌";
    case Kind::Warning:
        return "\u26A0\uFE0F";
    case Kind::Flag:
        return "🚩";
    }
    return {};
}

void QZLog(const std::vector<Value>& items, const __QZLogStyle& style, std::string_view file, std::string_view function,
    int line)
{
    // Tested here too, because callers can reach this function without the QZLOG macro. Relaxed
    // order is enough, as the flag guards no other data.
    if (!QZ_LOG_RELEASE.load(std::memory_order_relaxed))
        return;
    std::string text;
    // The marker goes between items and, from two items on, also after the last: "a" stays "a",
    // while "a" and "b" give "a👈", a line break and "b👈".
    for (size_t index = 0; index < items.size(); ++index) {
        if (index)
            text += "👈\n";
        text += renderItem(items[index]);
    }
    if (items.size() >= 2)
        text += "👈";
    auto mark = style.mark();
    std::string message = mark.empty() ? text : mark + " " + text;
    // The message is passed as an argument, not as the format, so braces in logged text are
    // printed as they are.
    if (QZ_LOG_MORE.load(std::memory_order_relaxed))
        message = fmt::format("{}\n[ {} 第{}行 ] in {}", message, function, line, lastPathComponent(file));
    if (NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 26, 0, 0 }))
        SystemLog::unified(subsystem(), "QZLog", message);
    else
        NSLog(message);
}
