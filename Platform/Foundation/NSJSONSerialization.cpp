/*
 * Converts between JSON text and the Value type, with an nlohmann::json tree as the step in
 * between. Reading parses the text under a depth limit and then copies the tree with fromJson;
 * writing builds a tree with toJson, dumps it and escapes the slashes. The Data entry points go
 * through the string ones, so both share the same checks. No state is kept between calls, and
 * rejected input gives nullopt, not a partial result.
 */
#include "NSJSONSerialization.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace {

// Bounds the recursion of fromJson and toJson, whose stack use grows with the nesting.
constexpr int kMaximumDepth = 512;

// Copies a parsed tree by recursion, the top value being at depth 0. One element that fails makes
// the whole result nullopt.
std::optional<Value> fromJson(const nlohmann::json& json, int depth)
{
    if (depth > kMaximumDepth)
        return std::nullopt;
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return Value();
    case nlohmann::json::value_t::boolean:
        return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(json.get<int64_t>());
    // The parser reports whole numbers without a minus sign as unsigned. Those up to INT64_MAX are
    // turned into signed ones, so 5 and -5 get the same type; 9223372036854775808 is one past that
    // limit and stays unsigned.
    case nlohmann::json::value_t::number_unsigned: {
        auto v = json.get<uint64_t>();
        if (v <= static_cast<uint64_t>(INT64_MAX))
            return Value(static_cast<int64_t>(v));
        return Value(v);
    }
    case nlohmann::json::value_t::number_float:
        return Value(json.get<double>());
    case nlohmann::json::value_t::string:
        return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        Array array;
        array.reserve(json.size());
        for (auto& element : json) {
            auto value = fromJson(element, depth + 1);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        Dictionary dict;
        for (auto& [key, element] : json.items()) {
            auto value = fromJson(element, depth + 1);
            if (!value)
                return std::nullopt;
            dict.insert_or_assign(key, std::move(*value));
        }
        return Value(std::move(dict));
    }
    default:
        return std::nullopt;
    }
}

std::optional<nlohmann::json> toJson(const Value& value, int depth)
{
    if (depth > kMaximumDepth)
        return std::nullopt;
    switch (value.type()) {
    case Value::Type::Null:
        return nlohmann::json(nullptr);
    case Value::Type::Bool:
        return nlohmann::json(*value.toBool());
    case Value::Type::Integer:
        return nlohmann::json(*value.toInt64());
    case Value::Type::Unsigned:
        return nlohmann::json(*value.toUInt64());
    case Value::Type::Real: {
        double v = *value.toDouble();
        // dump() would write NaN or infinity as null, losing the number without an error.
        if (!std::isfinite(v))
            return std::nullopt;
        return nlohmann::json(v);
    }
    case Value::Type::String:
        return nlohmann::json(*value.string());
    case Value::Type::Array: {
        auto array = nlohmann::json::array();
        for (auto& element : *value.array()) {
            auto json = toJson(element, depth + 1);
            if (!json)
                return std::nullopt;
            array.push_back(std::move(*json));
        }
        return array;
    }
    case Value::Type::Dictionary: {
        auto object = nlohmann::json::object();
        for (auto& [key, element] : *value.dictionary()) {
            auto json = toJson(element, depth + 1);
            if (!json)
                return std::nullopt;
            // nlohmann::json keeps its objects in a sorted map, so the text lists keys in sorted
            // order.
            object[key] = std::move(*json);
        }
        return object;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Value> NSJSONSerialization::JSONObjectWithString(std::string_view text, ReadingOptions options)
{
    int depth = 0;
    bool tooDeep = false;
    // Counts open containers while parsing: the 512th nested "[" passes, the 513th sets tooDeep.
    // The flag stays set, so everything after it is dropped too, and the tree does not grow any
    // deeper.
    nlohmann::json::parser_callback_t limitDepth = [&](int, nlohmann::json::parse_event_t event, nlohmann::json&) {
        if (event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start)
            tooDeep = tooDeep || ++depth > kMaximumDepth;
        else if (event == nlohmann::json::parse_event_t::object_end || event == nlohmann::json::parse_event_t::array_end)
            --depth;
        return !tooDeep;
    };
    // The last argument turns exceptions off, so malformed text yields a discarded value. Content
    // the callback refuses is filtered out and is no parse error, hence the separate test of
    // tooDeep.
    auto json = nlohmann::json::parse(text.begin(), text.end(), limitDepth, false);
    if (tooDeep || json.is_discarded())
        return std::nullopt;
    if (!options.fragmentsAllowed && !json.is_array() && !json.is_object())
        return std::nullopt;
    return fromJson(json, 0);
}

std::optional<Value> NSJSONSerialization::JSONObjectWithData(const Data& data, ReadingOptions options)
{
    // The view borrows the bytes without copying them; it is needed only during this call.
    return JSONObjectWithString(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), options);
}

std::optional<std::string> NSJSONSerialization::stringWithJSONObject(const Value& value, WritingOptions options)
{
    if (!options.fragmentsAllowed && !value.isArray() && !value.isDictionary())
        return std::nullopt;
    auto json = toJson(value, 0);
    if (!json)
        return std::nullopt;
    std::string text;
    try {
        // An indent of -1 selects the compact form on one line; 2 puts each element on its own
        // line.
        text = json->dump(options.prettyPrinted ? 2 : -1);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // a string that is not UTF-8
    }
    if (options.withoutEscapingSlashes)
        return text;
    // A "/" can only stand inside a string in JSON text, so escaping every one is exact.
    std::string escaped;
    // This is only a lower bound, since each slash adds a character: "a/b" grows from five to six,
    // quotes included.
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::optional<Data> NSJSONSerialization::dataWithJSONObject(const Value& value, WritingOptions options)
{
    auto text = stringWithJSONObject(value, options);
    if (!text)
        return std::nullopt;
    return Data(text->begin(), text->end());
}
