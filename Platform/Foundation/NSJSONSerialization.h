#pragma once

#include "Value.h"

#include <optional>

// JSON reading and writing of the value type. JSON null reads as the null value; numbers read as
// integers when they are whole and fit, otherwise as reals.
struct JSONReadingOptions {
    bool fragmentsAllowed { false }; // accept a top-level value that is no array or object
};
struct JSONWritingOptions {
    bool prettyPrinted { false };
    bool withoutEscapingSlashes { false }; // by default "/" is written as "\/"
    bool fragmentsAllowed { false };
};

class NSJSONSerialization {
public:
    using ReadingOptions = JSONReadingOptions;
    using WritingOptions = JSONWritingOptions;

    // nullopt for bytes that are no JSON (or not UTF-8), nesting deeper than 512 levels, or a top-level
    // fragment without the option.
    static std::optional<Value> JSONObjectWithData(const Data& data, ReadingOptions options = {});
    static std::optional<Value> JSONObjectWithString(std::string_view text, ReadingOptions options = {});
    // nullopt for values JSON cannot hold (data, dates, objects, non-finite numbers), or a top-level
    // fragment without the option.
    static std::optional<Data> dataWithJSONObject(const Value& value, WritingOptions options = {});
    static std::optional<std::string> stringWithJSONObject(const Value& value, WritingOptions options = {});
};
