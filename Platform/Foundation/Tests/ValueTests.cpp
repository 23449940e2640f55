/*
 * Checks the Value variant and its property list encoding. The Value tests cover the conversions
 * between kinds, equality across number types, and copy-on-write sharing, including copies changed
 * on several threads. The PropertyList tests encode a nested value in both formats and compare the
 * decoded result with the source, then feed in values and bytes that must be refused.
 */
#include "PropertyList.h"
#include "Value.h"

#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <utility>

namespace {

// One source value with the answer expected from each conversion. An empty optional means that the
// conversion must refuse, not that it is left unchecked.
struct ConversionCase {
    const char* name;
    Value value;
    std::optional<bool> asBool;
    std::optional<int64_t> asInt64;
    std::optional<uint64_t> asUInt64;
    // Conversion to double may round: the largest unsigned value, 18446744073709551615, is
    // expected as 18446744073709551616.0, the nearest double.
    std::optional<double> asDouble;
    std::optional<std::string> asString;
};

} // namespace

TEST(Value, BridgingConversionTable)
{
    const ConversionCase cases[] = {
        { "null", Value(), {}, {}, {}, {}, {} },
        { "true", Value(true), true, 1, 1u, 1.0, {} },
        { "false", Value(false), false, 0, 0u, 0.0, {} },
        { "zero", Value(0), false, 0, 0u, 0.0, {} },
        { "one", Value(1), true, 1, 1u, 1.0, {} },
        { "two", Value(2), {}, 2, 2u, 2.0, {} },
        { "negative", Value(-5), {}, -5, {}, -5.0, {} },
        { "unsigned max", Value(std::numeric_limits<uint64_t>::max()), {}, {}, std::numeric_limits<uint64_t>::max(),
            18446744073709551616.0, {} },
        { "integral double", Value(3.0), {}, 3, 3u, 3.0, {} },
        { "fractional double", Value(1.5), {}, {}, {}, 1.5, {} },
        { "one as double", Value(1.0), true, 1, 1u, 1.0, {} },
        { "huge double", Value(1e30), {}, {}, {}, 1e30, {} },
        { "numeric string", Value("12"), {}, {}, {}, {}, "12" },
        { "boolean string", Value("true"), {}, {}, {}, {}, "true" },
        { "data", Value(Data { 1, 2 }), {}, {}, {}, {}, {} },
        { "date", Value(Date { 10 }), {}, {}, {}, {}, {} },
        { "array", Value(Array { Value(1) }), {}, {}, {}, {}, {} },
        { "dictionary", Value(Dictionary {}), {}, {}, {}, {}, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.toBool(), c.asBool);
        EXPECT_EQ(c.value.toInt64(), c.asInt64);
        EXPECT_EQ(c.value.toUInt64(), c.asUInt64);
        EXPECT_EQ(c.value.toDouble(), c.asDouble);
        EXPECT_EQ(c.value.toString(), c.asString);
    }
}

TEST(Value, EqualityComparesNumbersByValueButKeepsBooleansApart)
{
    // One side is stored signed and the other unsigned, so this passes only when equality looks
    // past the stored type.
    EXPECT_EQ(Value(1), Value(1u));
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_NE(Value(true), Value(1));
    EXPECT_NE(Value("1"), Value(1));
    EXPECT_EQ(Value(Dictionary { { "a", Value(Array { Value("x") }) } }),
        Value(Dictionary { { "a", Value(Array { Value("x") }) } }));
    // Objects compare by identity: the same pointer is equal, while two separately made objects
    // are not.
    auto object = std::make_shared<NSObject>();
    EXPECT_EQ(Value(object), Value(object));
    EXPECT_NE(Value(object), Value(std::make_shared<NSObject>()));
}

TEST(Value, CopiesShareTheirContentsUntilOneIsChanged)
{
    const Value original(Dictionary {
        { "list", Value(Array { Value("a"), Value(Dictionary { { "deep", Value(1) } }) }) },
        { "name", Value("config") },
        { "other", Value(Array { Value("kept") }) },
    });
    Value copy = original;
    // Reading copies nothing: both see the same storage.
    EXPECT_EQ(copy.find("list")->array(), original.find("list")->array());

    // Changing the copy at any depth leaves the original as it was, and shares what did not change.
    auto& deep = (*(*copy.dictionary())["list"].array())[1];
    (*deep.dictionary())["deep"] = Value(2);
    (*copy.dictionary())["name"] = Value("changed");
    // The original has to be read again after the writes, since a missed separation at any level
    // would show up here as a changed name or a 2 in "deep".
    EXPECT_EQ(*original.find("name")->string(), "config");
    EXPECT_EQ(original.find("list")->array()->at(1).find("deep")->toInt64(), 1);
    EXPECT_EQ(copy.find("list")->array()->at(1).find("deep")->toInt64(), 2);
    // Separating the dictionary copies its entries, but an untouched entry still points to the
    // same array.
    EXPECT_EQ(copy.find("other")->array(), original.find("other")->array());
    EXPECT_NE(copy, original);

    // A value that is the only owner of its contents changes them in place.
    Value alone(Array { Value(1) });
    // The read-only overload gives the address without asking for sole ownership. It is the
    // address of the Array object, not of its elements, so it stays the same even if push_back
    // moves the elements.
    auto* storage = std::as_const(alone).array();
    alone.array()->push_back(Value(2));
    EXPECT_EQ(std::as_const(alone).array(), storage);

    // Values copied on other threads and changed there stay apart.
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<Value> results(4);
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference, so the threads must be joined before these locals go away.
        threads.emplace_back([&, i] {
            Value mine = original;
            // The first write separates this copy from the original; later rounds find a single
            // owner and write in place.
            for (int n = 0; n < 1000; ++n)
                (*mine.dictionary())["name"] = Value(i);
            results[i] = mine;
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(results[i].find("name")->toInt64(), i);
    EXPECT_EQ(*original.find("name")->string(), "config");
}

TEST(PropertyList, RoundTripsEveryKindInBothFormats)
{
    // The string mixes a non-ASCII letter with characters that XML must escape, the data holds a
    // zero byte and 255, and 0.25 is exact in binary, so plain equality is enough after decoding.
    Value value(Dictionary {
        { "bool", Value(true) },
        { "int", Value(-42) },
        { "real", Value(0.25) },
        { "string", Value("héllo <&> \"quoted\"") },
        { "data", Value(Data { 0, 255, 7 }) },
        { "date", Value(Date { 1234 }) }, // XML keeps whole seconds
        { "array", Value(Array { Value(1), Value("two"), Value(Dictionary { { "k", Value(false) } }) }) },
        { "empty", Value(Dictionary {}) },
    });
    for (auto format : { PropertyList::Format::Binary, PropertyList::Format::XML }) {
        SCOPED_TRACE(format == PropertyList::Format::Binary ? "binary" : "xml");
        auto bytes = PropertyList::encode(value, format);
        ASSERT_TRUE(bytes);
        auto decoded = PropertyList::decode(*bytes);
        ASSERT_TRUE(decoded);
        // Equality keeps booleans apart from numbers, so a true that came back as 1 would fail
        // here.
        EXPECT_EQ(*decoded, value);
    }
}

TEST(PropertyList, RefusesWhatItCannotHoldAndMalformedBytes)
{
    EXPECT_FALSE(PropertyList::encode(Value()));
    // An object nested inside a container makes the whole encoding fail; it is not skipped.
    EXPECT_FALSE(PropertyList::encode(Value(Array { Value(std::make_shared<NSObject>()) })));
    // The explicit length keeps the embedded NUL; built from the bare literal, the string would
    // end after "a".
    EXPECT_FALSE(PropertyList::encode(Value(std::string("a\0b", 3))));
    // In turn: no bytes, neither format, a binary header with almost nothing behind it, XML that
    // stops inside a key, and an element closed by the wrong tag.
    for (std::string_view bad : { "", "not a plist", "bplist00\x01\x02", "<?xml version=\"1.0\"?><plist><dict><key>",
             "<plist><array><integer>1</array></plist>" }) {
        SCOPED_TRACE(std::string(bad));
        EXPECT_FALSE(PropertyList::decode(bad));
    }
}
