/*
 * Checks that JSON text turns into a Value tree and back again, and that malformed text or a value
 * without a JSON form gives no result.
 */
#include "NSJSONSerialization.h"

#include <gtest/gtest.h>

TEST(NSJSONSerialization, ReadsAndWritesTheValueType)
{
    auto value = NSJSONSerialization::JSONObjectWithString(R"({"a":[1,2.5,true,null,"x/y"],"b":{"c":-3}})");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value,
        Value(Dictionary { { "a", Value(Array { Value(1), Value(2.5), Value(true), Value(), Value("x/y") }) },
            { "b", Value(Dictionary { { "c", Value(-3) } }) } }));
    // Slashes are written as \/ by default. JSON readers take both spellings as the same string,
    // so the option changes only the text.
    EXPECT_EQ(NSJSONSerialization::stringWithJSONObject(*value), R"({"a":[1,2.5,true,null,"x\/y"],"b":{"c":-3}})");
    EXPECT_EQ(NSJSONSerialization::stringWithJSONObject(*value, { .withoutEscapingSlashes = true }),
        R"({"a":[1,2.5,true,null,"x/y"],"b":{"c":-3}})");
}

TEST(NSJSONSerialization, RefusesBadInput)
{
    for (std::string_view bad : { "", "{", "[1,]", "{\"a\":}", "\"\xff\"", "nul" }) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(NSJSONSerialization::JSONObjectWithString(bad));
    }
    // A bare number is valid JSON, but a top level other than an array or object has to be allowed
    // by an option.
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithString("12"));
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithString("12", { .fragmentsAllowed = true }), Value(12));
    // Besides being unclosed, this nests 100000 levels deep, so the reader must give up cleanly
    // and not run out of stack.
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithString(std::string(100000, '[')));
    EXPECT_FALSE(NSJSONSerialization::stringWithJSONObject(Value(Array { Value(Data { 1 }) })));
    EXPECT_FALSE(NSJSONSerialization::stringWithJSONObject(Value("fragment")));
    EXPECT_FALSE(NSJSONSerialization::stringWithJSONObject(Value(Array { Value("\xff") })));
}
